#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace e2e {

// The runner's exit code: what ctest sees of one run of one case.
enum class Verdict { kPass = 0, kMismatch = 1, kBrokenCase = 2 };

// Thrown where the case or the machine, not the program judged, is at
// fault: a golden file missing, a script that does not parse, a failed call.
class BrokenCase : public std::runtime_error {
 public:
  // A broken case described by `what`.
  explicit BrokenCase(const std::string& what);
};

// A broken case for the system call `call` that failed with the current errno.
BrokenCase SystemFailure(std::string_view call);

// The verdict for a comparison that came out `same`.
Verdict VerdictOf(bool same);

// The word a driver prints for `verdict`: PASS, FAIL or BROKEN.
const char* VerdictName(Verdict verdict);

}  // namespace e2e
