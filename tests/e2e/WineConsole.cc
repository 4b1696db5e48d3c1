// Runs a script against a Windows program on wine's console, which wine
// draws on a pseudo-terminal, and compares the screen as a person sees it.
//
//   e2e_wine_console PROGRAM SCRIPT
//
// PROGRAM starts the .exe under wine (a wrapper); it runs under
// LANG=C.UTF-8 on a terminal in its default mode, echo on, as a person's is.
// SCRIPT has the lines of the runner's pty scripts: `expect BYTES`,
// `send BYTES` and `status N`, with \r \n \t \\ and \xNN; the screen is the
// echo and the output in UTF-8. Wine's console differs from a kernel terminal
// in ways this driver smooths over, so that the script reads as on Linux:
// - it draws with cursor sequences (hide and show around each write, erase to
//   the end of the line, a move right for a trailing blank): a move right
//   becomes blanks, every other sequence is dropped;
// - it draws each line end as CR CR LF, which is read as CR LF;
// - Enter is CR to it, so a typed LF is sent as CR;
// - it takes the terminal into raw mode only once a read is pending, so
//   nothing is typed before that;
// - it breaks lines at the window width, so the window is 4000 columns;
// - it decodes typed input 2048 bytes at a time and breaks a character that
//   straddles two of them, so a long line is typed in pieces of at most 1024
//   bytes that end on a character, each after the echo of the one before.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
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

// A guard against a hang, not a speed limit.
constexpr auto kWatchdog = std::chrono::seconds(30);
constexpr std::size_t kPieceSize = 1024;
constexpr unsigned short kWindowColumns = 4000;

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Turns the escapes \r \n \t \\ and \xNN of a script line into bytes.
std::optional<std::string> Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    const char c = text[i];
    if (c == 'r' || c == 'n' || c == 't' || c == '\\') {
      bytes += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : '\\';
    } else if (c == 'x' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
               HexDigitValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

struct Step {
  std::string word;
  std::string bytes;
};

std::vector<Step> ParseScript(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::printf("cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::vector<Step> steps;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    Step step{line.substr(0, blank), {}};
    const std::optional<std::string> bytes =
        Unescape(blank == std::string::npos ? "" : line.substr(blank + 1));
    if (!bytes || (step.word != "expect" && step.word != "send" && step.word != "status")) {
      std::printf("%s:%d: cannot read the line \"%s\"\n", path.c_str(), number, line.c_str());
      std::exit(2);
    }
    step.bytes = *bytes;
    steps.push_back(std::move(step));
  }
  return steps;
}

// Draws the control sequence that starts at `start` (ESC [) onto `screen`:
// a move right as blanks, anything else as nothing. Returns where the
// sequence ends, or npos when the rest of it has not come yet.
std::size_t DrawSequence(std::string_view drawn, std::size_t start, std::string& screen) {
  std::size_t end = start + 2;
  while (end < drawn.size() && (drawn[end] < 0x40 || drawn[end] > 0x7E)) ++end;
  if (end >= drawn.size()) return std::string_view::npos;
  const std::string parameters(drawn.substr(start + 2, end - start - 2));
  if (drawn[end] == 'C') screen.append(parameters.empty() ? 1 : std::stoul(parameters), ' ');
  return end;
}

// Writes the report's location, which depends on the build, as the placeholder.
void HideLocations(std::string& screen) {
  for (std::size_t at = screen.find("at "); at != std::string::npos;
       at = screen.find("at ", at + 1)) {
    if (at + 12 > screen.size() || screen[at + 11] != '.') continue;
    bool hex = true;
    for (std::size_t k = at + 3; k < at + 11; ++k) hex = hex && IsUpperHexDigit(screen[k]);
    if (hex) screen.replace(at + 3, 8, "########");
  }
}

// The screen as a kernel terminal would have drawn it (see the top).
std::string Smooth(std::string_view drawn) {
  std::string screen;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn.substr(i, 2) == "\x1b[") {
      i = DrawSequence(drawn, i, screen);
      if (i == std::string_view::npos) break;
    } else if (drawn.substr(i, 3) == "\r\r\n") {
      screen += "\r\n";
      i += 2;
    } else {
      screen += drawn[i];
    }
  }
  HideLocations(screen);
  return screen;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

class Console {
 public:
  Console(int master, Clock::time_point deadline) : master_(master), deadline_(deadline) {}

  // Waits until the screen not yet matched begins with `expected`, and consumes it.
  bool Expect(std::string_view expected) {
    while (Pending().substr(0, expected.size()) != expected) {
      // A location not yet complete is not a difference.
      const bool settled = Pending().size() >= expected.size() + 12;
      if (settled || !ReadMore()) {
        std::printf("screen at offset %zu:\n  expected \"%s\"\n  actual   \"%s\"\n", consumed_,
                    Visible(expected).c_str(),
                    Visible(Pending().substr(0, expected.size() + 32)).c_str());
        return false;
      }
    }
    consumed_ += expected.size();
    return true;
  }

  // Types `bytes` once wine's console waits for them, in pieces.
  bool Send(std::string bytes) {
    for (char& c : bytes) c = c == '\n' ? '\r' : c;
    while (!bytes.empty()) {
      std::size_t size = std::min(bytes.size(), kPieceSize);
      while (size < bytes.size() && (bytes[size] & 0xC0) == 0x80) --size;
      if (!AwaitRawMode() || !WriteAll(std::string_view(bytes).substr(0, size))) return false;
      const std::string piece = bytes.substr(0, size);
      bytes.erase(0, size);
      if (bytes.empty()) break;
      while (Pending().find(piece) == std::string_view::npos) {
        if (!ReadMore()) {
          std::printf("the echo of a piece of typed input did not come\n");
          return false;
        }
      }
    }
    return true;
  }

  // Reads until the program has closed the terminal; nothing more may come.
  bool ExpectNothingMore() {
    while (ReadMore()) {
    }
    if (!ended_) {
      std::printf("the program did not close the terminal\n");
      return false;
    }
    if (Pending().empty()) return true;
    std::printf("after the last expectation: \"%s\"\n", Visible(Pending()).c_str());
    return false;
  }

 private:
  std::string_view Pending() const { return std::string_view(screen_).substr(consumed_); }

  // Waits for more of the screen, at most `patience` ms (the watchdog's rest by default).
  bool ReadMore(int patience = -1) {
    if (ended_) return false;
    pollfd fd = {master_, POLLIN, 0};
    const int left = MillisecondsLeft(deadline_);
    if (poll(&fd, 1, patience >= 0 && patience < left ? patience : left) <= 0) return false;
    char chunk[4096];
    const ssize_t got = read(master_, chunk, sizeof chunk);
    if (got <= 0) {
      ended_ = got == 0 || errno != EINTR;
      return !ended_;
    }
    drawn_.append(chunk, static_cast<std::size_t>(got));
    screen_ = Smooth(drawn_);
    return true;
  }

  bool AwaitRawMode() {
    for (;;) {
      termios mode;
      if (tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) == 0) return true;
      if (Clock::now() >= deadline_) {
        std::printf("wine's console never waited for input\n");
        return false;
      }
      ReadMore(5);
    }
  }

  bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t put = write(master_, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
  }

  static std::string Visible(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
      char escape[8];
      const auto b = static_cast<unsigned char>(c);
      std::snprintf(escape, sizeof escape, b < 0x20 || b == 0x7F ? "\\x%02X" : "%c", b);
      text += escape;
    }
    return text;
  }

  int master_;
  Clock::time_point deadline_;
  std::string drawn_;
  std::string screen_;
  std::size_t consumed_ = 0;
  bool ended_ = false;
};

pid_t Launch(const std::string& program, int slave) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  for (int target = 0; target < 3; ++target) dup2(slave, target);
  if (slave > 2) close(slave);
  unsetenv("LC_ALL");
  setenv("LANG", "C.UTF-8", 1);
  signal(SIGPIPE, SIG_DFL);
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

int Run(const std::string& program, const std::string& scriptPath) {
  const std::vector<Step> steps = ParseScript(scriptPath);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 2;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  const winsize window = {50, kWindowColumns, 0, 0};
  if (slave < 0 || ioctl(slave, TIOCSWINSZ, &window) != 0) return 2;
  const Clock::time_point deadline = Clock::now() + kWatchdog;
  const pid_t pid = Launch(program, slave);
  close(slave);

  Console console(master, deadline);
  std::optional<int> expectedStatus;
  bool same = true;
  for (const Step& step : steps) {
    if (step.word == "expect") same = console.Expect(step.bytes);
    if (step.word == "send") same = console.Send(step.bytes);
    if (step.word == "status") expectedStatus = std::stoi(step.bytes);
    if (!same) break;
  }
  same = same && console.ExpectNothingMore();
  if (!same) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  if (!same) return 1;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!expectedStatus || code != *expectedStatus) {
    std::printf("exit code: expected %d, actual %d\n", expectedStatus.value_or(-1), code);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: %s PROGRAM SCRIPT\n", argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int result = Run(argv[1], argv[2]);
  std::printf("%s: console %s\n", result == 0 ? "PASS" : "FAIL", argv[2]);
  return result;
}
