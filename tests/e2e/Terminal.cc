#include "Terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "Golden.h"
#include "OffTerminal.h"
#include "Process.h"
#include "Script.h"
#include "WineConsole.h"

extern char** environ;

namespace e2e {

// One terminal mode: whether the terminal is set up as a person's is,
// whether wine's console stands between it and the program, where each
// standard stream goes, and whether the program ignores SIGHUP.
struct TerminalMode {
  std::string_view name;
  bool asPerson;
  bool wineConsole;
  std::array<Wire, 3> wires;
  bool ignoresHangup;
};

namespace {

constexpr std::size_t kChunkSize = 4096;

constexpr std::array<Wire, 3> kAllOnTerminal = {Wire::kTerminal, Wire::kTerminal, Wire::kTerminal};
constexpr std::array<Wire, 3> kErrorToPipe = {Wire::kTerminal, Wire::kTerminal, Wire::kPipe};

constexpr TerminalMode kTerminalModes[] = {
    {"pty", false, false, kAllOnTerminal, false},
    {"terminal", true, false, kAllOnTerminal, false},
    {"wine-console", true, true, kAllOnTerminal, false},
    {"terminal-stdin-file", true, false, {Wire::kFile, Wire::kTerminal, Wire::kTerminal}, false},
    {"terminal-stdout-pipe", true, false, {Wire::kTerminal, Wire::kPipe, Wire::kTerminal}, false},
    {"terminal-stderr-pipe", true, false, kErrorToPipe, false},
    {"wine-console-stderr-pipe", true, true, kErrorToPipe, false},
    {"terminal-sighup-ignored", true, false, {Wire::kTerminal, Wire::kPipe, Wire::kPipe}, true},
};

// How often a waiting check looks at the program again.
constexpr int kWaitingPollMilliseconds = 5;

// The locale the mode gives the program, before the script's own changes.
std::vector<EnvironmentChange> ModeEnvironment(const TerminalMode& mode) {
  if (!mode.asPerson) return {{"LC_ALL", "C"}};
  std::vector<EnvironmentChange> changes;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    if (variable.starts_with("LC_")) {
      changes.push_back({std::string(variable.substr(0, variable.find('='))), std::nullopt});
    }
  }
  changes.push_back({"LANG", "C.UTF-8"});
  return changes;
}

// The terminal side of a run: what the program wrote, and the master.
class Screen {
 public:
  Screen(int master, bool wineConsole, Clock::time_point deadline)
      : master_(master), wineConsole_(wineConsole), deadline_(deadline) {}

  // Waits for more output; false once the program has closed the terminal
  // or the watchdog has run out.
  bool ReadMore() {
    if (ended_) return false;
    const Arrival arrival = Take(MillisecondsLeft(deadline_));
    if (arrival == Arrival::kNothing) timedOut_ = true;
    return arrival == Arrival::kBytes;
  }

  // Takes what the program writes within `milliseconds`, without matching it.
  void Absorb(int milliseconds) {
    if (!ended_) Take(milliseconds);
  }

  // Waits until the output not yet matched begins with `expected`, and
  // consumes it; prints the difference otherwise.
  bool Expect(std::string_view expectedBytes) {
    // Wine draws every line end alike, the echo of Enter too, so a line end
    // is compared as CR LF on both sides there.
    const std::string expected =
        wineConsole_ ? SmoothWineScreen(expectedBytes) : std::string(expectedBytes);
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
        ReportMismatch(expected);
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

  // Waits until the output not yet matched holds `bytes`, such as the echo
  // of what was typed, without consuming it.
  bool AwaitShown(std::string_view bytes) {
    while (Pending().find(bytes) == std::string_view::npos) {
      if (!ReadMore()) {
        std::printf("the echo of typed input did not come\n");
        return false;
      }
    }
    return true;
  }

  // Records that the watchdog ran out while the runner waited for the program.
  void MarkTimedOut() { timedOut_ = true; }

  // Records that the runner hung the terminal up: nothing more can be seen.
  void MarkHungUp() { ended_ = true; }

  // Whether the watchdog ran out.
  bool TimedOut() const { return timedOut_; }

 private:
  enum class Arrival { kBytes, kNothing, kEnded };

  Arrival Take(int milliseconds) {
    pollfd fd = {master_, POLLIN, 0};
    int ready = 0;
    do {
      ready = poll(&fd, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return Arrival::kNothing;
    char chunk[kChunkSize];
    const ssize_t got = read(master_, chunk, sizeof chunk);
    if (got > 0) {
      drawn_.append(chunk, static_cast<std::size_t>(got));
      transcript_ = wineConsole_ ? SmoothWineScreen(drawn_) : drawn_;
      NormaliseLocations(transcript_);
      return Arrival::kBytes;
    }
    if (got < 0 && errno == EINTR) return Arrival::kBytes;
    // Linux answers EIO once every descriptor of the terminal is closed.
    ended_ = true;
    return Arrival::kEnded;
  }

  void ReportMismatch(std::string_view expected) const {
    std::printf("pty output at offset %zu of the screen does not match the expectation%s\n",
                consumed_,
                timedOut_ ? " (nothing more came within the watchdog)"
                : ended_  ? " (the program closed the terminal)"
                          : "");
    SameBytes("expected output", expected, Pending().substr(0, expected.size() + 64));
  }

  std::string_view Pending() const { return std::string_view(transcript_).substr(consumed_); }

  int master_;
  bool wineConsole_;
  Clock::time_point deadline_;
  // What the program wrote, and the screen it makes.
  std::string drawn_;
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

std::string ProcFile(pid_t pid, std::string_view name) {
  return "/proc/" + std::to_string(pid) + "/" + std::string(name);
}

// The one-letter state of the process (R, S, D, Z, ...); 'X' when it is gone.
char ProcessState(pid_t pid) {
  const std::optional<std::string> stat = ReadWholeFile(ProcFile(pid, "stat"));
  // The name in parentheses may hold anything; the state follows the last ')'.
  const std::size_t close = stat ? stat->rfind(')') : std::string::npos;
  if (close == std::string::npos || close + 2 >= stat->size()) return 'X';
  return (*stat)[close + 2];
}

// The system call a process sits asleep in: its number and first argument.
struct BlockingCall {
  long number = -1;
  std::string firstArgument;
};

// The call the asleep process `pid` is in; nothing if it is not asleep in one.
std::optional<BlockingCall> CallOf(pid_t pid) {
  if (ProcessState(pid) != 'S') return std::nullopt;
  const std::optional<std::string> text = ReadWholeFile(ProcFile(pid, "syscall"));
  if (!text) throw BrokenCase("cannot read " + ProcFile(pid, "syscall"));
  // "NUMBER ARG1 ..." while blocked in a call, "running" otherwise.
  std::istringstream words(*text);
  BlockingCall call;
  if (!(words >> call.number >> call.firstArgument)) return std::nullopt;
  return call;
}

// The number /proc shows for a process blocked in read. It is the call the
// kernel runs, which under an emulator (qemu-user) is the host's read, not
// this build's SYS_read; so it is taken from a child of the runner's own,
// which the emulator runs as it runs the program, asleep reading a pipe.
long ProbeReadCallNumber() {
  Pipe pipe = MakePipe();
  const pid_t child = fork();
  if (child < 0) throw SystemFailure("fork");
  if (child == 0) {
    char byte = 0;
    // The runner's closing of the pipe then ends the read.
    close(pipe.write.Get());
    dup2(pipe.read.Get(), STDIN_FILENO);
    _exit(read(STDIN_FILENO, &byte, 1) < 0 ? 1 : 0);
  }
  const Clock::time_point deadline = Clock::now() + kWatchdog;
  std::optional<long> number;
  while (!number && Clock::now() < deadline) {
    const std::optional<BlockingCall> call = CallOf(child);
    if (call && call->firstArgument == "0x0") {
      number = call->number;
    } else {
      poll(nullptr, 0, kWaitingPollMilliseconds);
    }
  }
  pipe.write.Close();
  waitpid(child, nullptr, 0);
  if (!number) throw BrokenCase("a child reading a pipe never showed asleep in its read");
  return *number;
}

// Whether the process sits asleep in a read of its descriptor 0.
bool BlockedReadingStdin(pid_t pid) {
  static const long readCall = ProbeReadCallNumber();
  const std::optional<BlockingCall> call = CallOf(pid);
  return call && call->number == readCall && call->firstArgument == "0x0";
}

// The read calls the process has completed, or nothing once it is gone.
std::optional<long long> CompletedReads(pid_t pid) {
  const std::optional<std::string> io = ReadWholeFile(ProcFile(pid, "io"));
  const std::size_t field = io ? io->find("syscr: ") : std::string::npos;
  if (field == std::string::npos) return std::nullopt;
  return ParseNumber(io->substr(field + 7));
}

// What has been typed since the last waiting check. The terminal hands the
// typed bytes to its line discipline a moment after the write, so an empty
// input queue alone does not prove that the program took them: each typed
// line (or end of file) must also have ended one read call of the program.
class Typing {
 public:
  // Records `lines` typed lines (or ends of file) about to be sent.
  void Record(pid_t pid, long long lines) {
    // A program already gone reads as none; its state tells the rest.
    if (lines_ == 0) readsBefore_ = CompletedReads(pid).value_or(0);
    lines_ += lines;
  }

  // Whether the program has taken everything typed since the last check.
  bool Taken(pid_t pid, int master) const {
    if (lines_ > 0) {
      const std::optional<long long> reads = CompletedReads(pid);
      if (!reads || *reads < readsBefore_ + lines_) return false;
    }
    const Descriptor slave(open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // The terminal is gone with the program, which its state tells.
    if (!slave.IsOpen()) return true;
    int unread = 0;
    if (ioctl(slave.Get(), TIOCINQ, &unread) != 0) throw SystemFailure("TIOCINQ");
    return unread == 0;
  }

  // Starts afresh after a waiting check.
  void Reset() { lines_ = 0; }

 private:
  long long readsBefore_ = 0;
  long long lines_ = 0;
};

// Waits until the program has taken all that was typed and sits blocked
// reading its standard input; fails if it ends first or the watchdog runs out.
bool AwaitWaiting(Screen& screen, const Typing& typing, pid_t pid, int master,
                  Clock::time_point deadline) {
  for (;;) {
    const char state = ProcessState(pid);
    if (state == 'Z' || state == 'X') {
      std::printf("the program ended instead of waiting for input\n");
      return false;
    }
    // The input first: once it is taken, a read seen next is a new one.
    if (typing.Taken(pid, master) && BlockedReadingStdin(pid)) return true;
    if (Clock::now() >= deadline) {
      std::printf("the program did not wait for input within the watchdog\n");
      screen.MarkTimedOut();
      return false;
    }
    // Output keeps flowing meanwhile, so a write never blocks the program.
    screen.Absorb(kWaitingPollMilliseconds);
  }
}

// The pseudo-terminal of a run, with the characters that type its
// end of file and its interrupt.
struct Terminal {
  PseudoTerminal pty;
  char endOfFile = 0;
  char interrupt = 0;
};

void Configure(const TerminalMode& mode, termios& settings) {
  if (mode.asPerson) {
    // A UTF-8 terminal's erase takes a whole character, as a terminal
    // emulator sets it up in a UTF-8 locale.
    settings.c_iflag |= ICRNL | IXON | IUTF8;
    settings.c_oflag |= OPOST | ONLCR;
    settings.c_lflag |= ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  } else {
    // The screen shows only what the program writes, and its CR LF arrives
    // as it was written.
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  }
}

Terminal OpenTerminal(const TerminalMode& mode) {
  Terminal terminal;
  terminal.pty = OpenPseudoTerminal([&mode](termios& settings) { Configure(mode, settings); });
  // Wide, so that no console in between breaks a long line.
  const winsize size = {50, 4000, 0, 0};
  if (mode.asPerson && ioctl(terminal.pty.master.Get(), TIOCSWINSZ, &size) != 0) {
    throw SystemFailure("TIOCSWINSZ");
  }
  terminal.endOfFile = static_cast<char>(terminal.pty.settings.c_cc[VEOF]);
  terminal.interrupt = static_cast<char>(terminal.pty.settings.c_cc[VINTR]);
  return terminal;
}

// Waits until wine's console waits for a console read; output keeps
// flowing meanwhile.
bool AwaitConsoleReading(Screen& screen, int master, Clock::time_point deadline) {
  while (!WineConsoleReading(master)) {
    if (Clock::now() >= deadline) {
      std::printf("wine's console did not wait for input within the watchdog\n");
      screen.MarkTimedOut();
      return false;
    }
    screen.Absorb(kWaitingPollMilliseconds);
  }
  return true;
}

// Types `bytes` on wine's console in pieces, each once the console reads
// and the echo of the one before has come.
bool TypeOnWineConsole(Screen& screen, int master, const std::string& bytes,
                       Clock::time_point deadline) {
  const std::vector<std::string> pieces = WinePieces(bytes);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && !screen.AwaitShown(pieces[i - 1])) return false;
    if (!AwaitConsoleReading(screen, master, deadline) || !SendAll(master, pieces[i])) {
      return false;
    }
  }
  return true;
}

// One run's terminal, program and typing, as the steps play them.
struct Session {
  const TerminalMode& mode;
  Screen& screen;
  Terminal& terminal;
  const Child& child;
  Clock::time_point deadline;
  Typing typing;
};

// Plays a step of the kernel's terminal alone, which wine's console cannot
// give: an end of file, an interrupt or a hangup.
bool PlayKernelStep(Step::Kind kind, Session& session) {
  // Windows ends console input with Ctrl-Z and Enter, which the program
  // reads as a byte and the console echoes, and ends a program on Ctrl-C or
  // a closed console by its own means, not by a signal: not the same run.
  if (session.mode.wineConsole) throw BrokenCase("wine's console has no such step");
  switch (kind) {
    case Step::kEof:
      session.typing.Record(session.child.Pid(), 1);
      return SendAll(session.terminal.pty.master.Get(),
                     std::string_view(&session.terminal.endOfFile, 1));
    case Step::kInterrupt:
      // The line discipline turns it into SIGINT and drops what was typed.
      return SendAll(session.terminal.pty.master.Get(),
                     std::string_view(&session.terminal.interrupt, 1));
    case Step::kHangup:
      // With the master closed, the kernel hangs the terminal up.
      session.terminal.pty.master.Close();
      session.screen.MarkHungUp();
      return true;
    default:
      throw BrokenCase("not a kernel step");
  }
}

// Plays one step; false when it fails, which is reported.
bool PlayStep(const Step& step, Session& session) {
  const int master = session.terminal.pty.master.Get();
  const pid_t pid = session.child.Pid();
  const bool wine = session.mode.wineConsole;
  switch (step.kind) {
    case Step::kExpect:
      return session.screen.Expect(step.bytes);
    case Step::kSend:
      if (wine) return TypeOnWineConsole(session.screen, master, step.bytes, session.deadline);
      session.typing.Record(pid, std::count(step.bytes.begin(), step.bytes.end(), '\n'));
      return SendAll(master, step.bytes);
    case Step::kEof:
    case Step::kInterrupt:
    case Step::kHangup:
      return PlayKernelStep(step.kind, session);
    case Step::kWaits:
      // Behind wine's console the program reads through wine's console
      // host, not its own descriptor 0: the console waiting for a read is
      // the nearest sign that can be seen.
      if (wine) return AwaitConsoleReading(session.screen, master, session.deadline);
      if (!AwaitWaiting(session.screen, session.typing, pid, master, session.deadline)) {
        return false;
      }
      session.typing.Reset();
      return true;
  }
  return false;
}

// Plays the steps; false at the first that fails, which is reported.
bool Play(const Script& script, Session& session) {
  for (const Step& step : script.steps) {
    if (!PlayStep(step, session)) return false;
  }
  return session.screen.ExpectNothingMore();
}

}  // namespace

const TerminalMode* FindTerminalMode(std::string_view name) {
  const auto mode = std::find_if(std::begin(kTerminalModes), std::end(kTerminalModes),
                                 [&](const TerminalMode& m) { return m.name == name; });
  return mode == std::end(kTerminalModes) ? nullptr : &*mode;
}

Verdict RunScript(const TerminalMode& mode, const std::vector<std::string>& command,
                  const std::string& casePath) {
  const Script script = ParseScript(casePath + ".pty");
  Terminal terminal = OpenTerminal(mode);
  const int slave = terminal.pty.slave.Get();
  std::vector<EnvironmentChange> environment = ModeEnvironment(mode);
  environment.insert(environment.end(), script.environment.begin(), script.environment.end());

  if (!script.status) throw BrokenCase(casePath + ".pty has no status line");

  // Gone after the program, so that its pipes have ended by then.
  OffTerminal offTerminal(mode.wires, casePath);
  const Clock::time_point deadline = Clock::now() + kWatchdog;
  Child child({command, offTerminal.ChildFds(slave), slave, environment, mode.ignoresHangup});
  terminal.pty.slave.Close();
  offTerminal.Started();
  Screen screen(terminal.pty.master.Get(), mode.wineConsole, deadline);
  Session session{mode, screen, terminal, child, deadline, {}};
  if (!Play(script, session)) {
    if (screen.TimedOut()) child.KillForHang();
    return Verdict::kMismatch;
  }
  const std::optional<Ending> ending = child.AwaitEnding(deadline);
  if (!ending) return Verdict::kMismatch;
  const bool sameOutputs = offTerminal.Compare(casePath);
  if (*ending == *script.status) return VerdictOf(sameOutputs);
  std::printf("the program's end: %s, expected %s\n", Describe(*ending).c_str(),
              Describe(*script.status).c_str());
  return Verdict::kMismatch;
}

}  // namespace e2e
