#pragma once

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Descriptors and processes: what the runner holds open, and the program it
// starts and waits for.
namespace e2e {

using Clock = std::chrono::steady_clock;

// A guard against a program that hangs, long enough for a loaded machine or
// a sanitizer build; this is not a speed test.
constexpr auto kWatchdog = std::chrono::seconds(30);

// An open file descriptor of the runner, closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  // Takes over `fd` (-1 for none).
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }

  // The descriptor's number, -1 when none is held.
  int Get() const { return fd_; }
  // Whether a descriptor is held.
  bool IsOpen() const { return fd_ >= 0; }
  // Closes the descriptor if one is held.
  void Close();

 private:
  int fd_ = -1;
};

// Makes `fd` close on exec and stand above the standard descriptors, so that
// wiring the child's 0, 1 and 2 can never clobber it.
Descriptor Private(int fd);

// Both ends of a pipe, each private to the runner.
struct Pipe {
  Descriptor read;
  Descriptor write;
};

// Makes a pipe; a failure breaks the case.
Pipe MakePipe();

// A pseudo-terminal: both ends private to the runner, and the settings its
// slave was given.
struct PseudoTerminal {
  Descriptor master;
  // Held until the child has it, so that the master never sees a terminal
  // with nobody on the other side before the start.
  Descriptor slave;
  termios settings;
};

// Opens a pseudo-terminal whose slave has the settings that `configure`
// makes of the system's defaults; a failure breaks the case.
PseudoTerminal OpenPseudoTerminal(const std::function<void(termios&)>& configure);

// A change to the child's environment: `value` set, or the variable removed.
struct EnvironmentChange {
  std::string name;
  std::optional<std::string> value;
};

// How to start the program. It starts with the default signal actions, as
// a user's shell starts it, save SIGHUP where `ignoreHangup` asks.
struct Launch {
  // The command: a wrapper's words, if any, then the program.
  std::vector<std::string> command;
  // The child's descriptors 0, 1 and 2; -1 leaves one closed.
  std::array<int, 3> fds = {-1, -1, -1};
  // A terminal that becomes the child's controlling terminal in a new session.
  std::optional<int> controllingTerminal;
  std::vector<EnvironmentChange> environment;
  // Starts the program with SIGHUP ignored, as nohup does.
  bool ignoreHangup = false;
  // The most bytes a file the program writes may hold, as `ulimit -f` sets it.
  std::optional<std::uint64_t> fileSizeLimit = std::nullopt;
};

// How a program ended: its exit code, or the signal that killed it.
struct Ending {
  enum Kind { kExit, kSignal } kind = kExit;
  int number = 0;

  friend bool operator==(const Ending&, const Ending&) = default;
};

// `ending` in words: "exit code N" or "killed by signal N".
std::string Describe(const Ending& ending);

// The command that runs `program`: the words of E2E_WRAPPER (split at blanks),
// if set, then the program itself.
std::vector<std::string> ProgramCommand(const std::string& program);

// A started program. It is killed and reaped if it is dropped before its end
// has been awaited.
class Child {
 public:
  // Starts the program as `launch` says; a failure to start breaks the case.
  explicit Child(const Launch& launch);
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Kill(); }

  // The process id.
  pid_t Pid() const { return pid_; }
  // Waits for the program's end until `deadline`; returns its exit code, or
  // nothing after a hang or a signal, which are reported.
  std::optional<int> Await(Clock::time_point deadline);
  // Waits for the program's end until `deadline`; returns how it ended, or
  // nothing after a hang, which is reported.
  std::optional<Ending> AwaitEnding(Clock::time_point deadline);
  // Kills the program and reports the hang.
  void KillForHang();
  // Kills and reaps the program if it has not been awaited.
  void Kill();

 private:
  pid_t pid_ = -1;
};

// The program hard-linked under another file name into a scratch folder
// beside it, for a run that shows what the program makes of its own name;
// the folder goes with it.
class RenamedProgram {
 public:
  // Links `program` as `fileName`; a failure breaks the case.
  RenamedProgram(const std::string& program, const std::string& fileName);
  RenamedProgram(const RenamedProgram&) = delete;
  RenamedProgram& operator=(const RenamedProgram&) = delete;
  ~RenamedProgram();

  // The path of the link.
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

// The milliseconds from now to `deadline`, never below 0.
int MillisecondsLeft(Clock::time_point deadline);

}  // namespace e2e
