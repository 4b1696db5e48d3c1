#include "runtime/Console.h"

#include <new>
#include <optional>
#include <string_view>

#include "runtime/Compiler.h"
#include "runtime/Errors.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
#include "runtime/Platform.h"

namespace runtime {
namespace {

struct ConsoleState {
  ByteSource* input = nullptr;
  ByteSink* output = nullptr;
  ByteSink* error = nullptr;
  std::optional<InputStream> in;
  std::optional<OutputStream> out;
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

ByteSink& ErrorSink() {
  ConsoleState& state = State();
  return state.error != nullptr ? *state.error : StandardError();
}

// Builds and writes the report without asking for memory, which may be gone.
int ReportError(const Exception& error) {
  ConsoleOutput().Flush();
  // The program ends here; a flush that failed too has nothing left to report.
  TakeIoError();
  const ReportText report = ErrorReport(error, ModuleName(), ImageOffset(error.Address()));
  // Standard error is the last resort: a report that cannot be written is lost.
  const std::string_view text = report.View();
  static_cast<void>(ErrorSink().WriteAll(text.data(), text.size()));
  return 1;
}

}  // namespace

void AttachConsole(ByteSource& input, ByteSink& output, ByteSink& error) {
  ConsoleState& state = State();
  state.in.reset();
  state.out.reset();
  state.input = &input;
  state.output = &output;
  state.error = &error;
  TakeIoError();
}

InputStream& ConsoleInput() {
  ConsoleState& state = State();
  if (!state.in) state.in.emplace(state.input != nullptr ? *state.input : StandardInput());
  return *state.in;
}

OutputStream& ConsoleOutput() {
  ConsoleState& state = State();
  if (!state.out) state.out.emplace(state.output != nullptr ? *state.output : StandardOutput());
  return *state.out;
}

// The statement ends are kept out of line, so that the address they return
// to names the statement whose check failed.
RUNTIME_NOINLINE void EndWriteStatement() {
  ConsoleOutput().EndStatement();
  CheckIo(RUNTIME_RETURN_ADDRESS());
}

RUNTIME_NOINLINE void CheckReadStatement() { CheckIo(RUNTIME_RETURN_ADDRESS()); }

RUNTIME_NOINLINE void CloseConsole() {
  ConsoleOutput().Flush();
  CheckIo(RUNTIME_RETURN_ADDRESS());
}

int RunProgram(void (*dialogue)()) {
  try {
    dialogue();
    CloseConsole();
    return 0;
  } catch (const Exception& error) {
    return ReportError(error);
  } catch (const std::bad_alloc&) {
    // Where memory ran out is not known; the dialogue's entry stands for it.
    return ReportError(EOutOfMemory(reinterpret_cast<const void*>(dialogue)));
  }
}

}  // namespace runtime
