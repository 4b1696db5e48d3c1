#include "runtime/CommandLine.h"

#include <string_view>

#include "runtime/Console.h"

namespace runtime {
namespace {

// The package's one version, which the build takes from the project.
constexpr std::string_view kVersion = ROOTMAX_PAIRMASK_VERSION;
// Whether the package holds the manuals as text files beside the program,
// as on Windows, rather than as pages of man.
constexpr bool kManualsAsText = ROOTMAX_PAIRMASK_MANUALS_AS_TEXT;

// The program that asked; RunProgram takes a plain function, so the answers
// find it here.
const ProgramAbout* asked = nullptr;

void AnswerHelp() {
  for (const std::string_view line : asked->help) WriteLn(line);
  const std::string_view name = asked->name;
  if constexpr (kManualsAsText) {
    WriteLn("Manual: ", name, ".txt beside ", name, ".exe (in Russian: ", name, ".ru.txt).");
  } else {
    WriteLn("Manual: man ", name, " (in Russian: man -L ru ", name, ").");
  }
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
