// Runs a built program the way a user does, with its standard streams wired
// as one mode asks, and compares every byte it writes and its exit code with
// the golden files of one case.
//
//   e2e_runner MODE PROGRAM CASE
//
// CASE is the path of the case without an extension; CASE.args, if there is
// one, gives the program's arguments, one a line. The stream modes are
// told in StreamModes.h, the terminal modes and their scripts in Terminal.h
// and Script.h. E2E_WRAPPER, if set, is a command that runs the program
// (`E2E_WRAPPER=wine`); E2E_PLATFORM=windows or wine says that it is the
// Windows build, whose reports name the module rootmax.exe and which prefers
// a case's CASE.windows.err golden file (on wine's Unix handles
// CASE.wine.err before it). E2E_PROGRAM_NAME, if set, is a file name to run
// the program under: a hard link of that name in a scratch folder beside it;
// it may spell bytes with the escapes of a script (\xNN, \r, \n, \t, \\).
// With E2E_UPDATE=1 the stream modes that see standard output and standard
// error apart, and the terminal modes for their pipes, write what they got
// into the golden files instead of comparing; the others compare as always.
//
// Exit code: 0 pass, 1 mismatch, 2 broken case.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Golden.h"
#include "Process.h"
#include "Script.h"
#include "StreamModes.h"
#include "Terminal.h"
#include "Verdict.h"

namespace {

e2e::Verdict Judge(std::string_view modeName, const std::string& program,
                   const std::string& casePath) {
  std::optional<e2e::RenamedProgram> renamed;
  if (const char* fileName = getenv("E2E_PROGRAM_NAME")) {
    const std::optional<std::string> bytes = e2e::Unescape(fileName);
    if (!bytes) throw e2e::BrokenCase("E2E_PROGRAM_NAME has an unknown escape");
    renamed.emplace(program, *bytes);
  }
  std::vector<std::string> command = e2e::ProgramCommand(renamed ? renamed->Path() : program);
  for (std::string& argument : e2e::CaseArguments(casePath)) command.push_back(std::move(argument));
  if (const e2e::TerminalMode* mode = e2e::FindTerminalMode(modeName)) {
    return e2e::RunScript(*mode, command, casePath);
  }
  if (const e2e::StreamMode* mode = e2e::FindStreamMode(modeName)) {
    return e2e::RunStreams(*mode, command, casePath);
  }
  throw e2e::BrokenCase("unknown mode " + std::string(modeName));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::printf("usage: %s MODE PROGRAM CASE\n", argv[0]);
    return static_cast<int>(e2e::Verdict::kBrokenCase);
  }
  // The runner's own writes to a pipe the program closed must fail, not kill it.
  signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  e2e::Verdict verdict = e2e::Verdict::kBrokenCase;
  try {
    verdict = Judge(argv[1], argv[2], argv[3]);
  } catch (const e2e::BrokenCase& broken) {
    std::printf("broken case: %s\n", broken.what());
  }
  std::printf("%s: %s %s\n", e2e::VerdictName(verdict), argv[1], argv[3]);
  return static_cast<int>(verdict);
}
