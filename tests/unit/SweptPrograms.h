#pragma once

#include <string_view>
#include <vector>

namespace unit_support {

// A declared program as the in-memory fault sweep runs it.
struct SweptProgram {
  const char* name;
  void (*dialogue)();
  // A whole run to disturb call by call, as the program's own bytes.
  std::string_view input;
  // A run that ends with a report; empty with `failingIsFolder`.
  std::string_view failing;
  // Whether the failing run is one whose input is a folder, whose read fails.
  bool failingIsFolder;
};

// Every program that add_console_program declared, with its sweep inputs;
// the build writes this table from the declarations.
const std::vector<SweptProgram>& SweptPrograms();

}  // namespace unit_support
