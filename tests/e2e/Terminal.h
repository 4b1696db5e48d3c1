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
//   terminal  as a person's terminal is: canonical input with echo, erase
//             by UTF-8 character, output processing on (LF shown as CR LF),
//             a wide window; the program
//             runs with LANG=C.UTF-8 and no LC_ variable, unless the script
//             says otherwise. The screen holds the echo of what is typed.
//   wine-console  the terminal as in terminal, with wine's console of a
//             Windows program drawn on it (the program's command starts
//             wine); its quirks are smoothed over as WineConsole.h tells.
//             A waits step there passes once the console waits for a read;
//             an eof, interrupt or hangup step breaks the case (Windows
//             has no such key, and ends a program otherwise).
// The modes where only some streams are on the terminal, as terminal
// otherwise (see OffTerminal.h):
//   terminal-stdin-file  standard input is CASE.in, as in `rootmax < file`.
//   terminal-stdout-pipe standard output is a pipe, compared with CASE.out,
//             as in `pairmask | cat`.
//   terminal-stderr-pipe standard error is a pipe, compared with CASE.err,
//             as in `rootmax 2>log`; wine-console-stderr-pipe the same on
//             wine's console.
//   terminal-sighup-ignored  standard output and error are pipes, compared
//             with CASE.out and CASE.err, and the program starts with SIGHUP
//             ignored, so that it lives on after a hangup step; what it
//             writes then still arrives, whatever its reads meet.
namespace e2e {

struct TerminalMode;

// The terminal mode called `name`, or null when there is none.
const TerminalMode* FindTerminalMode(std::string_view name);

// Runs `command` in `mode` on the script CASE.pty of the case at
// `casePath`. Nothing is typed before the preceding expectation is met, so a
// prompt must be on the screen before the program waits for its answer; at
// the end the program must close the terminal with nothing unexpected
// written and end as the script's status says, and what it wrote to a pipe
// must be the case's golden file.
Verdict RunScript(const TerminalMode& mode, const std::vector<std::string>& command,
                  const std::string& casePath);

}  // namespace e2e
