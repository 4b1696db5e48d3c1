#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Verdict.h"

// The terminal modes: the program on a pseudo-terminal that is its standard
// input, output and error and its controlling terminal, driven by a script
// (see Script.h).
//   pty       echo and output processing off, so the screen shows exactly
//             the bytes the program writes; the program runs with LC_ALL=C,
//             the console's own bytes.
//   terminal  as a person's terminal is: canonical input with echo, output
//             processing on (LF shown as CR LF), a wide window; the program
//             runs with LANG=C.UTF-8 and no LC_ variable, unless the script
//             says otherwise. The screen holds the echo of what is typed.
namespace e2e {

struct TerminalMode;

// The terminal mode called `name`, or null when there is none.
const TerminalMode* FindTerminalMode(std::string_view name);

// Runs `command` in `mode` on the script CASE.pty of the case at
// `casePath`. Nothing is typed before the preceding expectation is met, so a
// prompt must be on the screen before the program waits for its answer; at
// the end the program must close the terminal with nothing unexpected
// written and exit with the script's status.
Verdict RunScript(const TerminalMode& mode, const std::vector<std::string>& command,
                  const std::string& casePath);

}  // namespace e2e
