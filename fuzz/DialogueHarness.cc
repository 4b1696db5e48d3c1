// Input layout: [flags][chunk count][chunk sizes...][fail after, 2 bytes]
// [codes] and the rest is what the console's input delivers.
#include "fuzz/DialogueHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzBytes.h"
#include "runtime/Console.h"
#include "runtime/Errors.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
#include "runtime/Platform.h"
#include "tests/support/MemoryDevices.h"
#include "tests/support/ReportMessages.h"
#include "tests/support/ShowBytes.h"

namespace fuzzing {
namespace {

using testing_support::MemorySink;
using testing_support::MemorySource;

namespace code = runtime::io_code;

// Errors that a refused transfer can leave: the runtime's own codes, with
// and without a table message, and system numbers, which the table never
// names however they are numbered.
const runtime::IoError kCodes[] = {code::kFileNotFound,           code::kFileAccessDenied,
                                   code::kReadBeyondEndOfFile,    code::kDiskFull,
                                   code::kNotOpenForInput,        code::kNotOpenForOutput,
                                   code::kInvalidNumericInput,    250,
                                   runtime::IoError::System(32),  runtime::IoError::System(28),
                                   runtime::IoError::System(5),   runtime::IoError::System(2),
                                   runtime::IoError::System(101), runtime::IoError::System(106),
                                   runtime::IoError::System(21),  runtime::IoError::System(1)};

// Lowercase a to f is refused, so an address printed in lowercase makes the whole report fail to
// match.
bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Whether `report` is the report of one of `codes`, from this executable.
bool IsReportOf(const std::string& report, const std::vector<runtime::IoError>& codes) {
  const std::string head =
      "Exception EInOutError in module " + std::string(runtime::ModuleName()) + " at ";
  // Eleven is the 8 address digits plus at least ".\r\n" after them. The length check comes first
  // because the digit loop and the substr below index past the head without checks of their own.
  if (report.size() < head.size() + 11 || report.compare(0, head.size(), head) != 0) return false;
  for (std::size_t i = head.size(); i < head.size() + 8; ++i) {
    if (!IsUpperHex(report[i])) return false;
  }
  const std::string rest = report.substr(head.size() + 8);
  // The text after the address must match to its last byte, so a second report or stray bytes
  // appended to the first fail. With no codes to try, nothing matches.
  for (const runtime::IoError code : codes) {
    if (rest == ".\r\n" + testing_support::ExpectedMessage(code) + "\r\n\r\n") return true;
  }
  return false;
}

// Shows the exit code and the bytes of both sinks, then ends in Fail, which aborts. Callers
// therefore need no return after it.
void Report(const char* what, const MemorySink& out, const MemorySink& err, int exitCode) {
  std::fprintf(stderr, "exit %d\noutput: %s\nerror:  %s\n", exitCode,
               testing_support::ShowBytes(out.Bytes()).c_str(),
               testing_support::ShowBytes(err.Bytes()).c_str());
  Fail(what);
}

}  // namespace

std::string FirstLine(std::string_view input) {
  std::string line;
  for (const char c : input) {
    // CR alone does not end the line: "a\rb\x1Ac\n" gives "ab". Input with neither LF nor 0x1A is
    // taken to its end.
    if (c == '\n' || c == '\x1A') break;
    if (c != '\r') line += c;
  }
  return line;
}

void FuzzDialogue(const std::uint8_t* data, std::size_t size, const DialogueProgram& program) {
  FuzzBytes bytes(data, size);
  const std::uint8_t flags = bytes.Take();
  // Zero to seven read sizes; a count byte of 8 leaves the list empty.
  std::vector<std::size_t> chunks(bytes.Take() % 8);
  // The + 1 keeps a size from being 0, and the remainder keeps it from exceeding kBlockSize.
  for (std::size_t& chunk : chunks) chunk = bytes.Take() % runtime::kBlockSize + 1;
  const std::size_t failAfter = (bytes.Take() | std::size_t{bytes.Take()} << 8) % 2048;
  const std::uint8_t codes = bytes.Take();
  // The low four bits pick the sink's error and the high four the source's, so the table must keep
  // 16 entries. A byte of 0x3A gives the sink System(5), entry 10, and the source kDiskFull, entry
  // 3.
  const runtime::IoError sinkCode = kCodes[codes & 0xF];
  const runtime::IoError sourceCode = (flags & 4) != 0 ? kCodes[codes >> 4] : runtime::IoError();
  // Must follow every Take, since it hands over all the bytes that are left.
  const std::string input = bytes.Rest();

  MemorySource source(input, chunks, sourceCode);
  MemorySink out((flags & 1) != 0);
  if ((flags & 2) != 0) out.FailAfter(failAfter, sinkCode);
  // No FailAfter is set on this sink, so the report of a failed run can be checked below.
  MemorySink err(false);
  runtime::AttachConsole(source, out, err);
  const int exitCode = runtime::RunProgram(program.runDialogue);
  Check(!runtime::TakeIoError(), "an I/O error was left pending after the run");
  // A refusal closes its stream: the device is not asked again.
  Check(out.WritesAfterRefusal() == 0, "an output write followed a refused one");
  Check(source.ReadsAfterRefusal() == 0, "an input read followed a refused one");
  // So what reached the output is the dialogue's output, or a prefix of it.
  if (program.expectedOutput != nullptr &&
      program.expectedOutput(input).compare(0, out.Bytes().size(), out.Bytes()) != 0) {
    // compare clips its count at the end of the expected text, so output that runs on past it
    // lands here too: "abcd" against "abc" is unequal.
    Report("the output is not a prefix of the expected dialogue", out, err, exitCode);
  }

  const std::vector<std::string>& writes = out.Writes();
  for (std::size_t i = 0; i < writes.size(); ++i) {
    Check(!writes[i].empty() && writes[i].size() <= runtime::kBlockSize,
          "an output write is empty or larger than the buffer");
    // A file or pipe gets full buffers, and the rest only at the end.
    if (!out.IsConsole() && i + 1 < writes.size() && writes[i].size() != runtime::kBlockSize) {
      Report("a file or pipe got a write of less than a full buffer", out, err, exitCode);
    }
  }
  // Exit code 0 claims that nothing went wrong, so here the output must equal the expected text in
  // full; the prefix accepted above is not enough.
  if (exitCode == 0) {
    if (!err.Writes().empty()) Report("a run that ended well reported", out, err, 0);
    if (out.Refused()) Report("a refused output write went unreported", out, err, 0);
    if (source.Refused()) Report("a refused input read went unreported", out, err, 0);
    if (program.expectedOutput != nullptr && out.Bytes() != program.expectedOutput(input)) {
      Report("the output differs from the expected dialogue", out, err, 0);
    }
    return;
  }
  Check(exitCode == 1, "a failed run did not exit with 1");
  // Only refusals that took place add their code, so a failure without a cause leaves the list
  // empty and is caught by the last check.
  std::vector<runtime::IoError> possible;
  if (program.readsIntegers) possible.push_back(code::kInvalidNumericInput);
  if (source.Refused()) possible.push_back(sourceCode);
  if (out.Refused()) possible.push_back(sinkCode);
  // The count is tested first, which keeps the index 0 valid when nothing was written.
  if (err.Writes().size() != 1 || !IsReportOf(err.Writes()[0], possible)) {
    Report("the error sink did not get exactly one report of an error that happened", out, err, 1);
  }
}

}  // namespace fuzzing
