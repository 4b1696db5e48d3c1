// Runs the Windows-side driver in its stderr-device mode, on a character
// device that is no console, and compares what reaches the device with the
// case's golden file.
//
//   e2e_error_device CASE COMMAND...
//
// CASE is the path of the case without an extension, COMMAND the driver's
// (wine, the driver and its arguments); see ErrorDevice.h.
//
// Exit code: 0 pass, 1 mismatch, 2 broken case.

#include <cstdio>
#include <string>
#include <vector>

#include "ErrorDevice.h"
#include "Verdict.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: %s CASE COMMAND...\n", argv[0]);
    return static_cast<int>(e2e::Verdict::kBrokenCase);
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  e2e::Verdict verdict = e2e::Verdict::kBrokenCase;
  try {
    verdict = e2e::RunWithErrorDevice(std::vector<std::string>(argv + 2, argv + argc), argv[1]);
  } catch (const e2e::BrokenCase& broken) {
    std::printf("broken case: %s\n", broken.what());
  }
  std::printf("%s: stderr-device %s\n", e2e::VerdictName(verdict), argv[1]);
  return static_cast<int>(verdict);
}
