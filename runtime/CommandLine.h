#pragma once

#include <span>
#include <string_view>

// The command line of a program: it answers a lone --help or --version as
// GNU programs do and otherwise ignores its arguments.
namespace runtime {

// What a program tells of itself when asked.
struct ProgramAbout {
  // The command's name, as its manual page spells it.
  std::string_view name;
  // The lines that --help writes before the one that names the manuals.
  std::span<const std::string_view> help;
};

// Runs the program with its arguments: exactly one argument --help or
// --version is answered on standard output as a statement of its own, any
// other arguments are ignored and `dialogue` runs; both run as RunProgram
// runs them and give its exit code.
int RunCommand(int argc, const char* const* argv, const ProgramAbout& about, void (*dialogue)());

}  // namespace runtime
