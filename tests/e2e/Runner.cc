// Runs a built program the way a user does, with its standard streams wired
// as one mode asks, and compares every byte of what it writes to standard
// output and standard error, and its exit code, with the golden files of one
// case.
//
//   e2e_runner MODE PROGRAM CASE
//
// CASE is the path of the case without an extension. A stream case has
// CASE.in (the bytes fed to standard input), CASE.out (the bytes expected on
// standard output, that is, what the runner receives there), CASE.err (the
// bytes expected on standard error, with the report location written as
// "at ########.") and CASE.status (the exit code as text). The pty mode reads
// the script CASE.pty instead (see RunPty).

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A guard against a program that hangs, long enough for a loaded machine or
// a sanitizer build; this is not a speed test.
constexpr auto kWatchdog = std::chrono::seconds(30);

// The report location as it stands in golden files.
constexpr std::string_view kLocationPlaceholder = "########";

constexpr std::size_t kChunkSize = 4096;

// How standard input is given to the program.
enum class InputWiring { kPipe, kClosed };

// How standard output is given to the program.
enum class OutputWiring { kPipe, kFile, kClosed, kDevFull, kReaderGone };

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

constexpr StreamMode kStreamModes[] = {
    {"pipe", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kPipe, false},
    {"file", InputWiring::kPipe, OutputWiring::kFile, ErrorWiring::kPipe, false},
    {"merged", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kSameAsOutput, false},
    {"stdin-closed", InputWiring::kClosed, OutputWiring::kPipe, ErrorWiring::kPipe, false},
    {"stdout-closed", InputWiring::kPipe, OutputWiring::kClosed, ErrorWiring::kPipe, false},
    {"stdout-full", InputWiring::kPipe, OutputWiring::kDevFull, ErrorWiring::kPipe, false},
    {"reader-gone", InputWiring::kPipe, OutputWiring::kReaderGone, ErrorWiring::kPipe, false},
    {"reader-gone-at-end", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kPipe, true},
    {"stderr-closed", InputWiring::kPipe, OutputWiring::kPipe, ErrorWiring::kClosed, false},
};

constexpr std::string_view kPtyMode = "pty";

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsPrintable(unsigned char b) { return b >= 0x20 && b < 0x7F; }

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces every "at XXXXXXXX." (8 uppercase hex digits) with the placeholder,
// since the location depends on the build. The length stays the same.
void NormaliseLocations(std::string& bytes) {
  constexpr std::size_t kPatternSize = 12;  // "at " + 8 digits + "."
  for (std::size_t i = 0; i + kPatternSize <= bytes.size(); ++i) {
    if (bytes.compare(i, 3, "at ") != 0 || bytes[i + 11] != '.') continue;
    if (std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(i + 3),
                    bytes.begin() + static_cast<std::ptrdiff_t>(i + 11), IsUpperHexDigit)) {
      bytes.replace(i + 3, 8, kLocationPlaceholder);
    }
  }
}

// Prints the 16-byte rows of `bytes` around `offset` as hex and ASCII.
void DumpAround(std::string_view label, std::string_view bytes, std::size_t offset) {
  std::printf("  %.*s (%zu bytes):\n", static_cast<int>(label.size()), label.data(), bytes.size());
  const std::size_t first = (offset >= 32 ? offset - 32 : 0) / 16 * 16;
  const std::size_t last = std::min(bytes.size(), (offset + 48) / 16 * 16 + 16);
  if (first >= last) {
    std::printf("    (nothing at this offset)\n");
    return;
  }
  for (std::size_t row = first; row < last; row += 16) {
    std::printf("    %08zx  ", row);
    for (std::size_t i = row; i < row + 16; ++i) {
      if (i < bytes.size()) {
        std::printf(i == offset ? ">%02x" : " %02x", static_cast<unsigned char>(bytes[i]));
      } else {
        std::printf("   ");
      }
    }
    std::printf("  |");
    for (std::size_t i = row; i < row + 16 && i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      std::putchar(IsPrintable(b) ? b : '.');
    }
    std::printf("|\n");
  }
}

// Compares two byte strings and prints the first difference.
bool SameBytes(std::string_view what, std::string_view expected, std::string_view actual) {
  if (expected == actual) return true;
  const auto mismatch =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
  std::printf("%.*s differs at offset %zu (0x%zx):\n", static_cast<int>(what.size()), what.data(),
              offset, offset);
  DumpAround("expected", expected, offset);
  DumpAround("actual", actual, offset);
  return false;
}

// Makes `descriptor` close on exec and stand above the standard descriptors,
// so that wiring the child's 0, 1 and 2 can never clobber it.
int Private(int descriptor) {
  if (descriptor < 0) return descriptor;
  if (descriptor > STDERR_FILENO) {
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    return descriptor;
  }
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(descriptor);
  return moved;
}

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int ends[2];
  if (pipe(ends) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  return {Private(ends[0]), Private(ends[1])};
}

// Starts `program` with `childFds` (-1 meaning closed) as its descriptors 0,
// 1 and 2, after running `prepare` in the child. Returns the process id.
template <typename Prepare>
pid_t Launch(const std::string& program, const int (&childFds)[3], Prepare prepare) {
  const Pipe execError = MakePipe();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (pid == 0) {
    prepare();
    for (int target = 0; target < 3; ++target) {
      if (childFds[target] >= 0) {
        dup2(childFds[target], target);
      } else {
        close(target);
      }
    }
    // A user's shell starts programs with the default signal actions.
    signal(SIGPIPE, SIG_DFL);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execv(program.c_str(), argv);
    const int error = errno;
    [[maybe_unused]] const ssize_t ignored = write(execError.write, &error, sizeof error);
    _exit(127);
  }
  close(execError.write);
  int error = 0;
  const ssize_t got = read(execError.read, &error, sizeof error);
  close(execError.read);
  if (got == static_cast<ssize_t>(sizeof error)) {
    std::printf("cannot start %s: %s\n", program.c_str(), strerror(error));
    std::exit(2);
  }
  return pid;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void KillForHang(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::printf("the program did not end within %lld s (a hang, not a speed limit)\n",
              static_cast<long long>(kWatchdog.count()));
}

// Waits for the program's end; returns its exit code, or nothing after a
// hang or a signal, which are reported.
std::optional<int> AwaitExit(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      std::perror("waitpid");
      return std::nullopt;
    }
    if (Clock::now() >= deadline) {
      KillForHang(pid);
      return std::nullopt;
    }
    const timespec pause = {0, 5'000'000};
    nanosleep(&pause, nullptr);
  }
  if (WIFSIGNALED(status)) {
    std::printf("the program was killed by signal %d\n", WTERMSIG(status));
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}

bool SameStatus(int expected, int actual) {
  if (expected == actual) return true;
  std::printf("exit code: expected %d, actual %d\n", expected, actual);
  return false;
}

std::optional<int> ParseStatus(const std::string& text) {
  int value = 0;
  std::istringstream in(text);
  if (!(in >> value)) return std::nullopt;
  return value;
}

// Reads a golden file or ends the run, since a case without it is broken.
std::string Golden(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) {
    std::printf("cannot read %s\n", path.c_str());
    std::exit(2);
  }
  return *bytes;
}

int GoldenStatus(const std::string& path) {
  const std::optional<int> status = ParseStatus(Golden(path));
  if (!status) {
    std::printf("%s holds no exit code\n", path.c_str());
    std::exit(2);
  }
  return *status;
}

// What the runner collects from one output descriptor.
struct Capture {
  int fd = -1;
  std::string bytes;
  // The most to read; the descriptor is then left unread.
  std::optional<std::size_t> limit;

  bool Full() const { return limit && bytes.size() >= *limit; }
};

// Reads what is ready on `capture`, closing it at its end.
void Drain(Capture& capture) {
  char chunk[kChunkSize];
  std::size_t room = sizeof chunk;
  if (capture.limit) room = std::min(room, *capture.limit - capture.bytes.size());
  const ssize_t got = read(capture.fd, chunk, room);
  if (got > 0) {
    capture.bytes.append(chunk, static_cast<std::size_t>(got));
  } else if (got == 0 || errno != EINTR) {
    CloseIfOpen(capture.fd);
  }
}

int RunStreams(const StreamMode& mode, const std::string& program, const std::string& casePath) {
  const std::string input = Golden(casePath + ".in");
  const std::string expectedOut = Golden(casePath + ".out");
  const std::string expectedErr = Golden(casePath + ".err");
  const int expectedStatus = GoldenStatus(casePath + ".status");

  int childFds[3] = {-1, -1, -1};
  int inputFd = -1;
  Capture out;
  Capture err;
  int outFile = -1;

  if (mode.input == InputWiring::kPipe) {
    const Pipe pipe = MakePipe();
    childFds[0] = pipe.read;
    inputFd = pipe.write;
    fcntl(inputFd, F_SETFL, O_NONBLOCK);
  }
  switch (mode.output) {
    case OutputWiring::kPipe: {
      const Pipe pipe = MakePipe();
      childFds[1] = pipe.write;
      out.fd = pipe.read;
      if (mode.closeReaderBeforeEnd) out.limit = expectedOut.size();
      break;
    }
    case OutputWiring::kFile: {
      std::string name = (getenv("TMPDIR") != nullptr ? getenv("TMPDIR") : "/tmp");
      name += "/e2e-stdout-XXXXXX";
      outFile = Private(mkstemp(name.data()));
      if (outFile < 0) {
        std::perror("mkstemp");
        return 2;
      }
      unlink(name.c_str());
      childFds[1] = outFile;
      break;
    }
    case OutputWiring::kClosed:
      break;
    case OutputWiring::kDevFull:
      childFds[1] = Private(open("/dev/full", O_WRONLY));
      if (childFds[1] < 0) {
        std::perror("/dev/full");
        return 2;
      }
      break;
    case OutputWiring::kReaderGone: {
      Pipe pipe = MakePipe();
      CloseIfOpen(pipe.read);
      childFds[1] = pipe.write;
      break;
    }
  }
  switch (mode.error) {
    case ErrorWiring::kPipe: {
      const Pipe pipe = MakePipe();
      childFds[2] = pipe.write;
      err.fd = pipe.read;
      break;
    }
    case ErrorWiring::kClosed:
      break;
    case ErrorWiring::kSameAsOutput:
      childFds[2] = childFds[1];
      break;
  }

  const Clock::time_point deadline = Clock::now() + kWatchdog;
  const pid_t pid = Launch(program, childFds, [] {});
  // The child has its copies; the temp file stays open to be read back.
  if (childFds[2] == childFds[1]) childFds[2] = -1;
  for (int& fd : childFds) {
    if (fd != outFile) CloseIfOpen(fd);
  }

  std::size_t written = 0;
  for (;;) {
    if (inputFd >= 0 && written == input.size()) {
      if (!mode.closeReaderBeforeEnd) {
        CloseIfOpen(inputFd);
      } else if (out.fd < 0 || out.Full()) {
        // The order matters: the reader goes first, then the program sees
        // the end of its input and makes its final flush into the void.
        CloseIfOpen(out.fd);
        CloseIfOpen(inputFd);
      }
    }
    pollfd fds[3];
    nfds_t count = 0;
    if (inputFd >= 0 && written < input.size()) fds[count++] = {inputFd, POLLOUT, 0};
    if (out.fd >= 0 && !out.Full()) fds[count++] = {out.fd, POLLIN, 0};
    if (err.fd >= 0) fds[count++] = {err.fd, POLLIN, 0};
    if (count == 0) break;
    const int ready = poll(fds, count, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      std::perror("poll");
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return 2;
    }
    if (ready == 0) {
      KillForHang(pid);
      std::printf("received so far: %zu bytes on stdout, %zu on stderr\n", out.bytes.size(),
                  err.bytes.size());
      return 1;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inputFd) {
        const ssize_t put =
            write(inputFd, input.data() + written, std::min(input.size() - written, kChunkSize));
        if (put > 0) {
          written += static_cast<std::size_t>(put);
        } else if (errno != EAGAIN && errno != EINTR) {
          // The program stopped reading; what it did not take stays untyped.
          CloseIfOpen(inputFd);
          written = input.size();
        }
      } else if (fds[i].fd == out.fd) {
        Drain(out);
      } else if (fds[i].fd == err.fd) {
        Drain(err);
      }
    }
  }
  CloseIfOpen(inputFd);
  CloseIfOpen(out.fd);
  CloseIfOpen(err.fd);

  const std::optional<int> status = AwaitExit(pid, deadline);
  if (!status) return 1;

  if (outFile >= 0) {
    lseek(outFile, 0, SEEK_SET);
    char chunk[kChunkSize];
    ssize_t got;
    while ((got = read(outFile, chunk, sizeof chunk)) > 0) {
      out.bytes.append(chunk, static_cast<std::size_t>(got));
    }
    close(outFile);
  }

  bool same = true;
  if (mode.error == ErrorWiring::kSameAsOutput) {
    NormaliseLocations(out.bytes);
    same = SameBytes("stdout+stderr", expectedOut + expectedErr, out.bytes) && same;
  } else {
    same = SameBytes("stdout", expectedOut, out.bytes) && same;
    // With standard error closed the report has nowhere to go, so the case's
    // stderr is not compared; only the rest of the run must stay the same.
    if (mode.error == ErrorWiring::kPipe) {
      NormaliseLocations(err.bytes);
      same = SameBytes("stderr", expectedErr, err.bytes) && same;
    }
  }
  same = SameStatus(expectedStatus, *status) && same;
  return same ? 0 : 1;
}

// One line of a pty script.
struct Step {
  enum Kind { kExpect, kSend, kEof, kStatus } kind = kEof;
  std::string bytes;
  int status = 0;
};

// Turns the escapes \r \n \t \\ and \xNN of a script line into bytes.
std::optional<std::string> Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r':
        bytes += '\r';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 't':
        bytes += '\t';
        break;
      case '\\':
        bytes += '\\';
        break;
      case 'x': {
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexDigitValue(text[i + 1]);
        const int low = HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return bytes;
}

std::vector<Step> ParseScript(const std::string& path) {
  std::istringstream lines(Golden(path));
  std::vector<Step> steps;
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::string_view text = line;
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    std::optional<std::string> bytes = Unescape(rest);
    Step step;
    if (word == "expect" && bytes) {
      step = {Step::kExpect, *bytes, 0};
    } else if (word == "send" && bytes) {
      step = {Step::kSend, *bytes, 0};
    } else if (word == "eof" && rest.empty()) {
      step = {Step::kEof, {}, 0};
    } else if (word == "status" && ParseStatus(std::string(rest))) {
      step = {Step::kStatus, {}, *ParseStatus(std::string(rest))};
    } else {
      std::printf("%s:%d: cannot read the line \"%s\"\n", path.c_str(), number, line.c_str());
      std::exit(2);
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

// The terminal side of a pty run: what the program wrote, and the master.
class Screen {
 public:
  explicit Screen(int master, Clock::time_point deadline) : master_(master), deadline_(deadline) {}

  // Waits for more output; false once the program has closed the terminal
  // or the watchdog has run out.
  bool ReadMore() {
    if (ended_) return false;
    pollfd fd = {master_, POLLIN, 0};
    for (;;) {
      const int ready = poll(&fd, 1, MillisecondsLeft(deadline_));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) {
        timedOut_ = true;
        return false;
      }
      break;
    }
    char chunk[kChunkSize];
    const ssize_t got = read(master_, chunk, sizeof chunk);
    if (got > 0) {
      transcript_.append(chunk, static_cast<std::size_t>(got));
      NormaliseLocations(transcript_);
      return true;
    }
    if (got < 0 && errno == EINTR) return true;
    // Linux answers EIO once every descriptor of the terminal is closed.
    ended_ = true;
    return false;
  }

  // Waits until the output not yet matched begins with `expected`, and
  // consumes it; prints the difference otherwise.
  bool Expect(std::string_view expected) {
    // A location still arriving may not be normalised yet, so only a
    // difference well before the end of what has arrived is final.
    constexpr std::size_t kPendingLocation = 12;
    for (;;) {
      const std::string_view pending = Pending();
      const auto mismatch =
          std::mismatch(expected.begin(), expected.end(), pending.begin(), pending.end());
      const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
      if (offset == expected.size()) break;
      const bool settled = offset + kPendingLocation < pending.size();
      if (settled || !ReadMore()) {
        std::printf("pty output at offset %zu of the screen does not match the expectation%s\n",
                    consumed_,
                    timedOut_ ? " (nothing more came within the watchdog)"
                    : ended_  ? " (the program closed the terminal)"
                              : "");
        SameBytes("expected output", expected, Pending().substr(0, expected.size() + 64));
        return false;
      }
    }
    consumed_ += expected.size();
    return true;
  }

  // Reads until the program closes the terminal and checks that nothing
  // beyond the expectations came.
  bool ExpectNothingMore() {
    while (ReadMore()) {
    }
    if (timedOut_) {
      std::printf("the program did not close the terminal\n");
      return false;
    }
    return SameBytes("output after the last expectation", "", Pending());
  }

  bool TimedOut() const { return timedOut_; }

 private:
  std::string_view Pending() const { return std::string_view(transcript_).substr(consumed_); }

  int master_;
  Clock::time_point deadline_;
  std::string transcript_;
  std::size_t consumed_ = 0;
  bool ended_ = false;
  bool timedOut_ = false;
};

bool SendAll(int master, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(master, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      std::perror("write to the pty");
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Runs a script against the program on a pseudo-terminal that is its
// standard input, output and error and its controlling terminal. Echo is
// off, so the screen shows only what the program writes, and output
// processing is off, so its CR LF arrives as it was written. Script lines:
//   expect BYTES  wait until the screen shows exactly these bytes next
//   send BYTES    type these bytes (canonical input: a line is delivered at LF)
//   eof           type the end-of-file character (Ctrl-D), which ends a read
//                 at the start of a line with no bytes, as on a real terminal
//   status N      the exit code expected
// BYTES may use \r \n \t \\ and \xNN. Since nothing is sent before the
// preceding expectation is met, a prompt must be on the screen before the
// program waits for the answer. At the end the program must close the
// terminal with nothing unexpected written.
int RunPty(const std::string& program, const std::string& casePath) {
  const std::vector<Step> steps = ParseScript(casePath + ".pty");

  const int master = Private(posix_openpt(O_RDWR | O_NOCTTY));
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("posix_openpt");
    return 2;
  }
  // The runner holds the slave until the child has it, so that the master
  // never sees a terminal with nobody on the other side before the start.
  const int slave = Private(open(ptsname(master), O_RDWR | O_NOCTTY));
  termios mode;
  if (slave < 0 || tcgetattr(slave, &mode) != 0) {
    std::perror("pty slave");
    return 2;
  }
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  if (tcsetattr(slave, TCSANOW, &mode) != 0) {
    std::perror("tcsetattr");
    return 2;
  }
  const char endOfFile = static_cast<char>(mode.c_cc[VEOF]);

  const Clock::time_point deadline = Clock::now() + kWatchdog;
  const int childFds[3] = {slave, slave, slave};
  const pid_t pid = Launch(program, childFds, [slave] {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
  });
  close(slave);

  Screen screen(master, deadline);
  std::optional<int> expectedStatus;
  bool same = true;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kExpect:
        same = screen.Expect(step.bytes);
        break;
      case Step::kSend:
        same = SendAll(master, step.bytes);
        break;
      case Step::kEof:
        same = SendAll(master, std::string_view(&endOfFile, 1));
        break;
      case Step::kStatus:
        expectedStatus = step.status;
        break;
    }
    if (!same) break;
  }
  if (same) same = screen.ExpectNothingMore();
  if (!same) {
    if (screen.TimedOut()) {
      KillForHang(pid);
    } else {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(master);
    return 1;
  }
  const std::optional<int> status = AwaitExit(pid, deadline);
  close(master);
  if (!status) return 1;
  if (!expectedStatus) {
    std::printf("%s.pty has no status line\n", casePath.c_str());
    return 2;
  }
  return SameStatus(*expectedStatus, *status) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::printf("usage: %s MODE PROGRAM CASE\n", argv[0]);
    return 2;
  }
  const std::string_view modeName = argv[1];
  const std::string program = argv[2];
  const std::string casePath = argv[3];
  // The runner's own writes to a pipe the program closed must fail, not kill it.
  signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  int result = 2;
  if (modeName == kPtyMode) {
    result = RunPty(program, casePath);
  } else {
    const auto mode = std::find_if(std::begin(kStreamModes), std::end(kStreamModes),
                                   [&](const StreamMode& m) { return m.name == modeName; });
    if (mode == std::end(kStreamModes)) {
      std::printf("unknown mode %s\n", argv[1]);
      return 2;
    }
    result = RunStreams(*mode, program, casePath);
  }
  std::printf("%s: %s %s\n", result == 0 ? "PASS" : "FAIL", argv[1], casePath.c_str());
  return result;
}
