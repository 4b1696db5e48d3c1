#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Verdict.h"

// The stream modes: the program's standard streams wired to pipes, files or
// nothing, its input given whole and its outputs compared whole.
namespace e2e {

struct StreamMode;

// The stream mode called `name`, or null when there is none.
const StreamMode* FindStreamMode(std::string_view name);

// Runs `command` once in `mode` on the case at `casePath` (the path without
// an extension) and compares what it gave with the case's golden files:
// CASE.in (the bytes fed to standard input), CASE.out (the bytes expected on
// standard output), CASE.err (the bytes expected on standard error, with the
// report location written as the placeholder), CASE.status (the exit code as
// text) and, in the shared-stdin mode, CASE.offset (where the program left
// its standard input file).
Verdict RunStreams(const StreamMode& mode, const std::vector<std::string>& command,
                   const std::string& casePath);

}  // namespace e2e
