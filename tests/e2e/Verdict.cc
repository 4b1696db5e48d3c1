/*
 * Turns failed system calls into exceptions, and comparison results into verdicts and their
 * printed words.
 */
#include "Verdict.h"

#include <string.h>

#include <cerrno>

namespace e2e {

BrokenCase::BrokenCase(const std::string& what) : std::runtime_error(what) {}

BrokenCase SystemFailure(std::string_view call) {
  // Saved first, because building the message can allocate and so overwrite errno.
  const int error = errno;
  return BrokenCase(std::string(call) + ": " + strerror(error));
}

Verdict VerdictOf(bool same) { return same ? Verdict::kPass : Verdict::kMismatch; }

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass:
      return "PASS";
    case Verdict::kMismatch:
      return "FAIL";
    case Verdict::kBrokenCase:
      break;
  }
  return "BROKEN";
}

}  // namespace e2e
