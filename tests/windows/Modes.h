#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "Verdict.h"

// The driver's modes: the program's standard streams wired to Windows
// handles of the driver's making, its input given whole and its outputs
// compared whole with the case's golden files, as the stream modes of the
// Linux runner do (StreamModes.h).
//   pipe, file, merged  anonymous pipes; standard output to a file; standard
//                       output and error into one pipe
//   shared-stdin        standard input the case's input file, whose position
//                       the driver then compares with CASE.offset
//   nul-stdin           standard input NUL (cases with empty input)
//   nul-stdout          standard output NUL; only standard error and the exit
//                       code are compared
//   stdin-closed, stdout-closed, stderr-closed  a null standard handle
//   stdin-invalid, stdout-invalid  INVALID_HANDLE_VALUE as the standard handle
//   stdout-read-only    standard output a file that the program's handle may
//                       only read
//   stderr-device       standard error the character device, no console, that
//                       E2E_ERROR_DEVICE names; only standard output and the
//                       exit code are compared here, what reaches the device
//                       by whoever made it (e2e_error_device: a pseudo-terminal)
//   reader-gone         standard output a pipe whose reader has gone
//   reader-gone-at-end  the reader leaves once it has CASE.out, before the
//                       input ends and the program makes its final flush
//   reader-leaves       the reader leaves once it has CASE.out, and only then
//                       the rest of the input, CASE.later, is written, so
//                       that the program goes on writing without a reader
//   twice               the pipe mode run twice, whose error reports must be
//                       the same to the byte, location included
// Every error report's location must lie in a code section of the program.
namespace e2e {

struct WindowsMode;

// The mode called `name`, or null when there is none.
const WindowsMode* FindWindowsMode(std::string_view name);

// Runs `program` once in `mode` on the case at `casePath` (the path without
// an extension) and compares what it gave with the case's golden files.
Verdict RunWindowsCase(const WindowsMode& mode, const std::filesystem::path& program,
                       const std::string& casePath);

}  // namespace e2e
