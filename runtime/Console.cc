#include "runtime/Console.h"

#include <optional>
#include <string>

#include "runtime/Errors.h"
#include "runtime/Platform.h"
#include "runtime/Streams.h"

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
[[gnu::noinline]] void EndWriteStatement() {
  ConsoleOutput().EndStatement();
  CheckIo(__builtin_return_address(0));
}

[[gnu::noinline]] void EndReadStatement() { CheckIo(__builtin_return_address(0)); }

[[gnu::noinline]] void CloseConsole() {
  ConsoleOutput().Flush();
  CheckIo(__builtin_return_address(0));
}

int ReportError(const Exception& error) {
  ConsoleOutput().Flush();
  // The program ends here; a flush that failed too has nothing left to report.
  TakeIoError();
  const std::string report = ErrorReport(error, ModuleName(), ImageOffset(error.Address()));
  // Standard error is the last resort: a report that cannot be written is lost.
  ErrorSink().Write(report.data(), report.size());
  return 1;
}

}  // namespace runtime
