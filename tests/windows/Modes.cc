#include "Modes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <optional>
#include <utility>

#include "Child.h"
#include "Golden.h"
#include "Handles.h"
#include "Image.h"
#include "Transfer.h"

namespace e2e {

// How standard input is given to the program.
enum class InputWiring { kPipe, kSharedFile, kNul, kClosed, kInvalid };

// How standard output is given to the program.
enum class OutputWiring { kPipe, kFile, kNul, kClosed, kInvalid, kReaderGone, kReadOnly };

// How standard error is given to the program.
enum class ErrorWiring { kPipe, kClosed, kSameAsOutput, kDevice };

// When the reader of standard output leaves, once it has CASE.out: before
// the input ends, or before the rest of it (CASE.later) is written.
enum class Leaving { kNever, kBeforeInputEnds, kBeforeLaterInput };

// One mode: the three wirings, when the reader leaves, and how many runs
// must give the same error report.
struct WindowsMode {
  std::string_view name;
  InputWiring input;
  OutputWiring output;
  ErrorWiring error;
  Leaving leaving;
  int runs;
};

namespace {

constexpr WindowsMode kModes[] = {
    {"pipe", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kPipe, Leaving::kNever, 1},
    {"file", InputWiring::kPipe, OutputWiring::kFile, ErrorWiring::kPipe, Leaving::kNever, 1},
    {"merged", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kSameAsOutput, Leaving::kNever,
     1},
    {"shared-stdin", InputWiring::kSharedFile, OutputWiring::kPipe, ErrorWiring::kPipe,
     Leaving::kNever, 1},
    {"nul-stdin", InputWiring::kNul, OutputWiring::kPipe, ErrorWiring::kPipe, Leaving::kNever, 1},
    {"nul-stdout", InputWiring::kPipe, OutputWiring::kNul, ErrorWiring::kPipe, Leaving::kNever, 1},
    {"stdin-closed", InputWiring::kClosed, OutputWiring::kPipe, ErrorWiring::kPipe, Leaving::kNever,
     1},
    {"stdout-closed", InputWiring::kPipe, OutputWiring::kClosed, ErrorWiring::kPipe,
     Leaving::kNever, 1},
    {"stdin-invalid", InputWiring::kInvalid, OutputWiring::kPipe, ErrorWiring::kPipe,
     Leaving::kNever, 1},
    {"stdout-invalid", InputWiring::kPipe, OutputWiring::kInvalid, ErrorWiring::kPipe,
     Leaving::kNever, 1},
    {"stdout-read-only", InputWiring::kPipe, OutputWiring::kReadOnly, ErrorWiring::kPipe,
     Leaving::kNever, 1},
    {"stderr-closed", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kClosed,
     Leaving::kNever, 1},
    {"stderr-device", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kDevice,
     Leaving::kNever, 1},
    {"reader-gone", InputWiring::kPipe, OutputWiring::kReaderGone, ErrorWiring::kPipe,
     Leaving::kNever, 1},
    {"reader-gone-at-end", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kPipe,
     Leaving::kBeforeInputEnds, 1},
    {"reader-leaves", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kPipe,
     Leaving::kBeforeLaterInput, 1},
    {"twice", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kPipe, Leaving::kNever, 2},
};

// The handles of one run: the child's, closed once it has started, and the driver's.
struct Wiring {
  std::array<Handle, 3> childEnds;
  Handle input;
  // The input file, whose position the program shares with the driver.
  Handle sharedInput;
  // The output file, read back after the run.
  Handle outFile;
  Handle outReader;
  Handle errReader;
  bool errorSameAsOutput = false;
  // The standard handles given as INVALID_HANDLE_VALUE.
  std::array<bool, 3> invalid = {};

  std::array<HANDLE, 3> ChildHandles() const {
    std::array<HANDLE, 3> handles = {childEnds[0].Get(), childEnds[1].Get(), childEnds[2].Get()};
    if (sharedInput.IsOpen()) handles[0] = sharedInput.Get();
    if (outFile.IsOpen()) handles[1] = outFile.Get();
    if (errorSameAsOutput) handles[2] = handles[1];
    for (std::size_t i = 0; i < handles.size(); ++i) {
      if (invalid[i]) handles[i] = INVALID_HANDLE_VALUE;
    }
    return handles;
  }
};

Expected LoadExpected(const WindowsMode& mode, const std::string& casePath) {
  Expected expected = e2e::LoadExpected(casePath, mode.input == InputWiring::kSharedFile,
                                        mode.leaving == Leaving::kBeforeLaterInput);
  if (mode.input == InputWiring::kNul && !expected.input.empty()) {
    throw BrokenCase("nul-stdin needs a case with empty input");
  }
  return expected;
}

// The child's end `child` of a new pipe, whose other end is `own`.
void WirePipe(bool childReads, Handle& child, Handle& own) {
  Pipe pipe = MakePipe();
  child = std::move(childReads ? pipe.read : pipe.write);
  own = std::move(childReads ? pipe.write : pipe.read);
  MakeInheritable(child);
}

void WireInput(const WindowsMode& mode, const std::string& casePath, Wiring& wiring) {
  switch (mode.input) {
    case InputWiring::kPipe:
      WirePipe(true, wiring.childEnds[0], wiring.input);
      break;
    case InputWiring::kSharedFile:
      wiring.sharedInput = OpenForReading(casePath + ".in");
      MakeInheritable(wiring.sharedInput);
      break;
    case InputWiring::kNul:
      wiring.childEnds[0] = OpenNul();
      MakeInheritable(wiring.childEnds[0]);
      break;
    case InputWiring::kClosed:
      break;
    case InputWiring::kInvalid:
      wiring.invalid[0] = true;
      break;
  }
}

void WireOutput(const WindowsMode& mode, Wiring& wiring) {
  switch (mode.output) {
    case OutputWiring::kPipe:
      WirePipe(false, wiring.childEnds[1], wiring.outReader);
      break;
    case OutputWiring::kFile:
      wiring.outFile = TemporaryFile();
      MakeInheritable(wiring.outFile);
      break;
    case OutputWiring::kNul:
      wiring.childEnds[1] = OpenNul();
      MakeInheritable(wiring.childEnds[1]);
      break;
    case OutputWiring::kClosed:
      break;
    case OutputWiring::kInvalid:
      wiring.invalid[1] = true;
      break;
    case OutputWiring::kReaderGone: {
      Handle reader;
      WirePipe(false, wiring.childEnds[1], reader);
      break;
    }
    case OutputWiring::kReadOnly:
      wiring.childEnds[1] = ReadOnlyCopy(TemporaryFile());
      MakeInheritable(wiring.childEnds[1]);
      break;
  }
}

// The device that E2E_ERROR_DEVICE names.
std::wstring ErrorDevice() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetEnvironmentVariableW(L"E2E_ERROR_DEVICE", path, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) throw BrokenCase("stderr-device needs E2E_ERROR_DEVICE");
  return std::wstring(path, length);
}

void WireError(const WindowsMode& mode, Wiring& wiring) {
  switch (mode.error) {
    case ErrorWiring::kPipe:
      WirePipe(false, wiring.childEnds[2], wiring.errReader);
      break;
    case ErrorWiring::kClosed:
      break;
    case ErrorWiring::kSameAsOutput:
      wiring.errorSameAsOutput = true;
      break;
    case ErrorWiring::kDevice:
      wiring.childEnds[2] = OpenForWriting(ErrorDevice());
      MakeInheritable(wiring.childEnds[2]);
      break;
  }
}

// The reader of standard output leaves as the mode says, once it has
// CASE.out and the input is written; false after a hang.
bool LeaveAsTold(const WindowsMode& mode, const Expected& expected, std::optional<Feeder>& feeder,
                 std::optional<Collector>& out, ULONGLONG deadline) {
  if (mode.leaving == Leaving::kNever) return true;
  if (!out->AwaitDone(deadline) || !feeder->AwaitWritten(deadline)) return false;
  // The order matters: the program is waiting for input, the reader goes,
  // and only then what the program reads next makes it write into the void.
  out->Close();
  feeder->Finish(expected.later);
  return true;
}

// Runs the program once on handles wired as `mode` says; nothing after a hang.
std::optional<Got> RunOnce(const WindowsMode& mode, const std::filesystem::path& program,
                           const std::string& casePath, const Expected& expected) {
  Wiring wiring;
  WireInput(mode, casePath, wiring);
  WireOutput(mode, wiring);
  WireError(mode, wiring);
  const ULONGLONG deadline = GetTickCount64() + kWatchdogMilliseconds;
  Child child(program, wiring.ChildHandles());
  for (Handle& end : wiring.childEnds) end.Close();
  std::optional<Feeder> feeder;
  if (wiring.input.IsOpen()) {
    feeder.emplace(std::move(wiring.input), expected.input, mode.leaving == Leaving::kNever);
  }
  std::optional<Collector> out;
  std::optional<std::size_t> limit;
  if (mode.leaving != Leaving::kNever) limit = expected.out.size();
  if (wiring.outReader.IsOpen()) out.emplace(std::move(wiring.outReader), limit);
  std::optional<Collector> err;
  if (wiring.errReader.IsOpen()) err.emplace(std::move(wiring.errReader), std::nullopt);
  const bool left = LeaveAsTold(mode, expected, feeder, out, deadline);
  const std::optional<DWORD> status = child.Await(left ? deadline : 0);
  if (!status) return std::nullopt;
  Got got{out ? out->TakeBytes() : "", err ? err->TakeBytes() : "", *status, std::nullopt};
  if (wiring.outFile.IsOpen()) got.out = ReadBack(wiring.outFile);
  if (wiring.sharedInput.IsOpen()) got.offset = FilePosition(wiring.sharedInput);
  return got;
}

// NUL swallows standard output, and a closed standard error the report; what
// reaches a device is for its maker to compare.
bool Compare(const WindowsMode& mode, const Expected& expected, const Got& got) {
  return MatchesExpected(expected, got,
                         {.merged = mode.error == ErrorWiring::kSameAsOutput,
                          .out = mode.output != OutputWiring::kNul,
                          .err = mode.error == ErrorWiring::kPipe});
}

}  // namespace

const WindowsMode* FindWindowsMode(std::string_view name) {
  const auto mode = std::find_if(std::begin(kModes), std::end(kModes),
                                 [&](const WindowsMode& m) { return m.name == name; });
  return mode == std::end(kModes) ? nullptr : &*mode;
}

Verdict RunWindowsCase(const WindowsMode& mode, const std::filesystem::path& program,
                       const std::string& casePath) {
  const Expected expected = LoadExpected(mode, casePath);
  const CodeSections code(program);
  bool same = true;
  std::optional<Got> first;
  for (int run = 0; run < mode.runs; ++run) {
    const std::optional<Got> got = RunOnce(mode, program, casePath, expected);
    if (!got) return Verdict::kMismatch;
    same = Compare(mode, expected, *got) && same;
    same = code.HoldLocations(got->err + got->out) && same;
    if (first) same = SameBytes("stderr of the second run", first->err, got->err) && same;
    first = got;
  }
  return VerdictOf(same);
}

}  // namespace e2e
