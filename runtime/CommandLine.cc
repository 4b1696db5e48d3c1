#include "runtime/CommandLine.h"

#include <string_view>

#include "runtime/Console.h"

namespace runtime {
namespace {

// The package's one version, which the build takes from the project.
constexpr std::string_view kVersion = ROOTMAX_PAIRMASK_VERSION;

// The program that asked; RunProgram takes a plain function, so the answers
// find it here.
const ProgramAbout* asked = nullptr;

void AnswerHelp() {
  for (const std::string_view line : asked->help) WriteLn(line);
}

void AnswerVersion() {
  WriteLn(asked->name, " (rootmax-pairmask) ", kVersion);
  WriteLn("Copyright the rootmax-pairmask authors. No licence is granted yet.");
}

}  // namespace

int RunCommand(int argc, const char* const* argv, const ProgramAbout& about, void (*dialogue)()) {
  if (argc == 2) {
    const std::string_view argument = argv[1];
    asked = &about;
    if (argument == "--help") return RunProgram(AnswerHelp);
    if (argument == "--version") return RunProgram(AnswerVersion);
  }
  return RunProgram(dialogue);
}

}  // namespace runtime
