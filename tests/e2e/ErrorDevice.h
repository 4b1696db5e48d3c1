#pragma once

#include <string>
#include <vector>

#include "Verdict.h"

// Standard error on a character device that is no console, for the stderr-device
// mode of the Windows-side driver (tests/windows/Modes.h): a raw
// pseudo-terminal, whose slave the driver opens by the name it finds in
// E2E_ERROR_DEVICE and hands the program as its standard error. The driver
// compares the rest of the run; what reaches the terminal is compared here.
namespace e2e {

// Runs `command`, the driver under wine, with E2E_ERROR_DEVICE naming the
// slave as wine names it, and gives the worse of the driver's verdict (its
// exit code) and that of what reached the terminal against CASE.err of the
// case at `casePath`.
Verdict RunWithErrorDevice(const std::vector<std::string>& command, const std::string& casePath);

}  // namespace e2e
