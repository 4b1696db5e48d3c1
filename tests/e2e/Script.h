#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Process.h"

// The script of a terminal case, CASE.pty: one step a line.
//   expect BYTES       wait until the screen shows exactly these bytes next
//   send BYTES         type these bytes (canonical input: a line is delivered at LF)
//   eof                type the end-of-file character (Ctrl-D), which ends a read
//                      at the start of a line with no bytes, as on a real terminal
//   waits              wait until the program has taken all that was typed and
//                      sits blocked reading its standard input
//   interrupt          type the interrupt character (Ctrl-C), for which the
//                      line discipline sends SIGINT to the program
//   hangup             hang the terminal up: the runner closes its side
//   status N           the exit code expected
//   status killed by signal N
//                      the program must end killed by signal N
//   setenv NAME VALUE  start the program with NAME set to VALUE
//   unsetenv NAME      start the program without NAME
// BYTES may use \r \n \t \\ and \xNN. Empty lines and lines that start with
// "#" are comments. setenv and unsetenv come before every other step.
namespace e2e {

// One step that drives the program.
struct Step {
  enum Kind { kExpect, kSend, kEof, kWaits, kInterrupt, kHangup } kind = kEof;
  std::string bytes;
};

// A parsed script.
struct Script {
  std::vector<EnvironmentChange> environment;
  std::vector<Step> steps;
  std::optional<Ending> status;
};

// Reads the script at `path`; a line that does not parse breaks the case.
Script ParseScript(const std::string& path);

// The bytes that `text` spells with the escapes of BYTES above; nothing
// where an escape does not parse.
std::optional<std::string> Unescape(std::string_view text);

}  // namespace e2e
