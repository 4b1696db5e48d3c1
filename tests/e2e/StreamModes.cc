#include "StreamModes.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>

#include "Golden.h"
#include "Process.h"

namespace e2e {

// How standard input is given to the program: a pipe the runner writes, no
// descriptor at all, the case's input file opened once and shared with the
// runner, as in `{ program; cat; } < input`, or a directory, as in
// `program < .`, which opens but refuses every read.
enum class InputWiring { kPipe, kClosed, kSharedFile, kDirectory };

// How standard output is given to the program; kFileSizeLimited is a disk
// file under a file-size limit that the output outgrows.
enum class OutputWiring { kPipe, kFile, kFileSizeLimited, kClosed, kDevFull, kReaderGone };

// How standard error is given to the program.
enum class ErrorWiring { kPipe, kClosed, kSameAsOutput };

// One stream mode: the three wirings, and whether the runner keeps standard
// input open until it has received CASE.out, closes the output pipe and only
// then ends the input, so that the program's final flush meets a pipe
// without a reader.
struct StreamMode {
  std::string_view name;
  InputWiring input;
  OutputWiring output;
  ErrorWiring error;
  bool closeReaderBeforeEnd;
};

namespace {

constexpr std::size_t kChunkSize = 4096;
// The file-size limit of kFileSizeLimited: more than one 128-byte write, and
// no multiple of it, so that the last write the limit allows is cut short.
constexpr std::uint64_t kFileSizeLimit = 200;

constexpr StreamMode kStreamModes[] = {
    {"pipe", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kPipe, false},
    {"file", InputWiring::kPipe, OutputWiring::kFile, ErrorWiring::kPipe, false},
    {"merged", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kSameAsOutput, false},
    {"shared-stdin", InputWiring::kSharedFile, OutputWiring::kPipe, ErrorWiring::kPipe, false},
    {"stdin-closed", InputWiring::kClosed, OutputWiring::kPipe, ErrorWiring::kPipe, false},
    {"stdin-directory", InputWiring::kDirectory, OutputWiring::kPipe, ErrorWiring::kPipe, false},
    {"stdout-closed", InputWiring::kPipe, OutputWiring::kClosed, ErrorWiring::kPipe, false},
    {"stdout-full", InputWiring::kPipe, OutputWiring::kDevFull, ErrorWiring::kPipe, false},
    {"file-size-limit", InputWiring::kPipe, OutputWiring::kFileSizeLimited, ErrorWiring::kPipe,
     false},
    {"reader-gone", InputWiring::kPipe, OutputWiring::kReaderGone, ErrorWiring::kPipe, false},
    {"reader-gone-at-end", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kPipe, true},
    {"stderr-closed", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kClosed, false},
};

// What the runner collects from one output descriptor.
struct Capture {
  Descriptor fd;
  std::string bytes;
  // The most to read; the descriptor is then left unread.
  std::optional<std::size_t> limit;

  bool Full() const { return limit && bytes.size() >= *limit; }
};

// The descriptors of one run: the child's ends and the runner's.
struct Wiring {
  // The child's copies, closed once it has started.
  std::array<Descriptor, 3> childEnds;
  // The runner's end of the input pipe.
  Descriptor input;
  // The input file that the program shares with the runner, or the
  // directory it reads from.
  Descriptor sharedInput;
  // The output file, read back after the run.
  Descriptor outFile;
  bool errorSameAsOutput = false;
  Capture out;
  Capture err;

  std::array<int, 3> ChildFds() const {
    std::array<int, 3> fds = {childEnds[0].Get(), childEnds[1].Get(), childEnds[2].Get()};
    if (sharedInput.IsOpen()) fds[0] = sharedInput.Get();
    if (outFile.IsOpen()) fds[1] = outFile.Get();
    if (errorSameAsOutput) fds[2] = fds[1];
    return fds;
  }
};

// Only a mode that sees standard output and standard error apart and whole
// can tell what the golden files should hold.
bool RewritesGoldens(const StreamMode& mode) {
  return mode.error == ErrorWiring::kPipe && !mode.closeReaderBeforeEnd;
}

void WireInput(const StreamMode& mode, const std::string& casePath, Wiring& wiring) {
  switch (mode.input) {
    case InputWiring::kPipe: {
      Pipe pipe = MakePipe();
      wiring.childEnds[0] = std::move(pipe.read);
      wiring.input = std::move(pipe.write);
      fcntl(wiring.input.Get(), F_SETFL, O_NONBLOCK);
      break;
    }
    case InputWiring::kClosed:
      break;
    case InputWiring::kSharedFile:
      wiring.sharedInput = Private(open((casePath + ".in").c_str(), O_RDONLY));
      if (!wiring.sharedInput.IsOpen()) throw SystemFailure(casePath + ".in");
      break;
    case InputWiring::kDirectory: {
      const std::string folder = casePath.substr(0, casePath.find_last_of('/') + 1) + ".";
      wiring.sharedInput = Private(open(folder.c_str(), O_RDONLY | O_DIRECTORY));
      if (!wiring.sharedInput.IsOpen()) throw SystemFailure(folder);
      break;
    }
  }
}

Descriptor TemporaryFile() {
  std::string name = (getenv("TMPDIR") != nullptr ? getenv("TMPDIR") : "/tmp");
  name += "/e2e-stdout-XXXXXX";
  Descriptor file = Private(mkstemp(name.data()));
  if (!file.IsOpen()) throw SystemFailure("mkstemp");
  unlink(name.c_str());
  return file;
}

void WireOutput(const StreamMode& mode, std::size_t expectedSize, Wiring& wiring) {
  switch (mode.output) {
    case OutputWiring::kPipe: {
      Pipe pipe = MakePipe();
      wiring.childEnds[1] = std::move(pipe.write);
      wiring.out.fd = std::move(pipe.read);
      if (mode.closeReaderBeforeEnd) wiring.out.limit = expectedSize;
      break;
    }
    case OutputWiring::kFile:
    case OutputWiring::kFileSizeLimited:
      wiring.outFile = TemporaryFile();
      break;
    case OutputWiring::kClosed:
      break;
    case OutputWiring::kDevFull:
      wiring.childEnds[1] = Private(open("/dev/full", O_WRONLY));
      if (!wiring.childEnds[1].IsOpen()) throw SystemFailure("/dev/full");
      break;
    case OutputWiring::kReaderGone:
      wiring.childEnds[1] = MakePipe().write;
      break;
  }
}

void WireError(const StreamMode& mode, Wiring& wiring) {
  switch (mode.error) {
    case ErrorWiring::kPipe: {
      Pipe pipe = MakePipe();
      wiring.childEnds[2] = std::move(pipe.write);
      wiring.err.fd = std::move(pipe.read);
      break;
    }
    case ErrorWiring::kClosed:
      break;
    case ErrorWiring::kSameAsOutput:
      wiring.errorSameAsOutput = true;
      break;
  }
}

// Reads what is ready on `capture`, closing it at its end.
void Drain(Capture& capture) {
  char chunk[kChunkSize];
  std::size_t room = sizeof chunk;
  if (capture.limit) room = std::min(room, *capture.limit - capture.bytes.size());
  const ssize_t got = read(capture.fd.Get(), chunk, room);
  if (got > 0) {
    capture.bytes.append(chunk, static_cast<std::size_t>(got));
  } else if (got == 0 || errno != EINTR) {
    capture.fd.Close();
  }
}

// Feeds the input and collects both outputs at once, so that neither side
// ever waits for the other.
class Exchange {
 public:
  Exchange(const StreamMode& mode, std::string_view input, Wiring& wiring, Child& child,
           Clock::time_point deadline)
      : mode_(mode), input_(input), wiring_(wiring), child_(child), deadline_(deadline) {}

  // Runs until every stream has ended; false after a hang, which is reported.
  bool Run() {
    for (;;) {
      EndInputWhenDone();
      std::array<pollfd, 3> fds;
      const nfds_t count = Watch(fds);
      if (count == 0) return true;
      const int ready = poll(fds.data(), count, MillisecondsLeft(deadline_));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) throw SystemFailure("poll");
      if (ready == 0) {
        child_.KillForHang();
        std::printf("received so far: %zu bytes on stdout, %zu on stderr\n",
                    wiring_.out.bytes.size(), wiring_.err.bytes.size());
        return false;
      }
      for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].revents != 0) Serve(fds[i].fd);
      }
    }
  }

 private:
  bool AllWritten() const { return written_ == input_.size(); }

  void EndInputWhenDone() {
    if (!wiring_.input.IsOpen() || !AllWritten()) return;
    if (!mode_.closeReaderBeforeEnd) {
      wiring_.input.Close();
    } else if (!wiring_.out.fd.IsOpen() || wiring_.out.Full()) {
      // The order matters: the reader goes first, then the program sees
      // the end of its input and makes its final flush into the void.
      wiring_.out.fd.Close();
      wiring_.input.Close();
    }
  }

  nfds_t Watch(std::array<pollfd, 3>& fds) const {
    nfds_t count = 0;
    if (wiring_.input.IsOpen() && !AllWritten()) fds[count++] = {wiring_.input.Get(), POLLOUT, 0};
    if (wiring_.out.fd.IsOpen() && !wiring_.out.Full()) {
      fds[count++] = {wiring_.out.fd.Get(), POLLIN, 0};
    }
    if (wiring_.err.fd.IsOpen()) fds[count++] = {wiring_.err.fd.Get(), POLLIN, 0};
    return count;
  }

  void Serve(int fd) {
    if (fd == wiring_.input.Get()) {
      WriteInput();
    } else if (fd == wiring_.out.fd.Get()) {
      Drain(wiring_.out);
    } else if (fd == wiring_.err.fd.Get()) {
      Drain(wiring_.err);
    }
  }

  void WriteInput() {
    const ssize_t put = write(wiring_.input.Get(), input_.data() + written_,
                              std::min(input_.size() - written_, kChunkSize));
    if (put > 0) {
      written_ += static_cast<std::size_t>(put);
    } else if (errno != EAGAIN && errno != EINTR) {
      // The program stopped reading; what it did not take stays untyped.
      wiring_.input.Close();
      written_ = input_.size();
    }
  }

  const StreamMode& mode_;
  std::string_view input_;
  Wiring& wiring_;
  Child& child_;
  Clock::time_point deadline_;
  std::size_t written_ = 0;
};

std::string ReadBack(const Descriptor& file) {
  std::string bytes;
  lseek(file.Get(), 0, SEEK_SET);
  char chunk[kChunkSize];
  ssize_t got;
  while ((got = read(file.Get(), chunk, sizeof chunk)) > 0) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// Runs the program on the wired streams; nothing after a hang or a signal.
std::optional<Got> Run(const StreamMode& mode, const std::vector<std::string>& command,
                       const Expected& expected, Wiring& wiring) {
  const Clock::time_point deadline = Clock::now() + kWatchdog;
  Launch launch{command, wiring.ChildFds(), std::nullopt, {}};
  if (mode.output == OutputWiring::kFileSizeLimited) launch.fileSizeLimit = kFileSizeLimit;
  Child child(launch);
  for (Descriptor& end : wiring.childEnds) end.Close();
  if (!Exchange(mode, expected.input, wiring, child, deadline).Run()) return std::nullopt;
  wiring.input.Close();
  wiring.out.fd.Close();
  wiring.err.fd.Close();
  const std::optional<int> status = child.Await(deadline);
  if (!status) return std::nullopt;
  Got got{std::move(wiring.out.bytes), std::move(wiring.err.bytes), *status, std::nullopt};
  if (wiring.outFile.IsOpen()) got.out = ReadBack(wiring.outFile);
  // The runner's descriptor shares the file description with the
  // program's, so its offset is where the program left the file.
  if (mode.input == InputWiring::kSharedFile) {
    got.offset = lseek(wiring.sharedInput.Get(), 0, SEEK_CUR);
  }
  NormaliseLocations(got.err);
  return got;
}

// With standard error closed the report has nowhere to go, so the case's
// stderr is not compared; only the rest of the run must stay the same.
bool Compare(const StreamMode& mode, const Expected& expected, const Got& got) {
  return MatchesExpected(expected, got,
                         {.merged = mode.error == ErrorWiring::kSameAsOutput,
                          .out = true,
                          .err = mode.error == ErrorWiring::kPipe});
}

void Rewrite(const std::string& casePath, const Got& got) {
  WriteGolden(casePath + ".out", got.out);
  WriteGoldenUnlessAbsent(casePath + std::string(kErrorExtension), got.err, "");
  WriteGoldenUnlessAbsent(casePath + std::string(kStatusExtension),
                          std::to_string(got.status) + "\n", kNormalStatus);
  if (got.offset) WriteGolden(casePath + ".offset", std::to_string(*got.offset) + "\n");
}

}  // namespace

const StreamMode* FindStreamMode(std::string_view name) {
  const auto mode = std::find_if(std::begin(kStreamModes), std::end(kStreamModes),
                                 [&](const StreamMode& m) { return m.name == name; });
  return mode == std::end(kStreamModes) ? nullptr : &*mode;
}

Verdict RunStreams(const StreamMode& mode, const std::vector<std::string>& command,
                   const std::string& casePath) {
  const Expected expected = LoadExpected(casePath, mode.input == InputWiring::kSharedFile, false);
  Wiring wiring;
  WireInput(mode, casePath, wiring);
  WireOutput(mode, expected.out.size(), wiring);
  WireError(mode, wiring);
  std::optional<Got> got = Run(mode, command, expected, wiring);
  if (!got) return Verdict::kMismatch;
  if (UpdateRequested() && RewritesGoldens(mode)) {
    // The shared golden files tell the Linux build; the Windows one only
    // has its few differences written by hand.
    if (WindowsBuild()) throw BrokenCase("golden files are rewritten from the Linux build");
    Rewrite(casePath, *got);
    return Verdict::kPass;
  }
  return VerdictOf(Compare(mode, expected, *got));
}

}  // namespace e2e
