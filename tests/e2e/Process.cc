/*
 * Starts a program with chosen descriptors, environment and terminal, then waits for its end or
 * kills it at a deadline. Descriptor owns one file descriptor and closes it on request or when
 * another is moved in; Private makes it close-on-exec, so the program inherits only what
 * BecomeProgram copies to 0, 1 and 2. Child prepares everything before the fork and learns through
 * a pipe whether the program could be run. Its `pid_` is -1 once the process has been reaped,
 * which keeps later kills from reaching a stranger.
 */
#include "Process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "Verdict.h"

extern char** environ;

namespace e2e {

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void Descriptor::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

Descriptor Private(int fd) {
  if (fd < 0) return Descriptor(fd);
  if (fd > STDERR_FILENO) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return Descriptor(fd);
  }
  // A runner started with a standard stream closed can be given 0, 1 or 2 here. Moving the
  // descriptor to 3 or above keeps the child's dup2 calls from overwriting it.
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return Descriptor(moved);
}

Pipe MakePipe() {
  int ends[2];
  if (pipe(ends) != 0) throw SystemFailure("pipe");
  return {Private(ends[0]), Private(ends[1])};
}

PseudoTerminal OpenPseudoTerminal(const std::function<void(termios&)>& configure) {
  PseudoTerminal terminal;
  terminal.master = Private(posix_openpt(O_RDWR | O_NOCTTY));
  const int master = terminal.master.Get();
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw SystemFailure("posix_openpt");
  }
  terminal.slave = Private(open(ptsname(master), O_RDWR | O_NOCTTY));
  if (!terminal.slave.IsOpen() || tcgetattr(terminal.slave.Get(), &terminal.settings) != 0) {
    throw SystemFailure("pty slave");
  }
  configure(terminal.settings);
  if (tcsetattr(terminal.slave.Get(), TCSANOW, &terminal.settings) != 0) {
    throw SystemFailure("tcsetattr");
  }
  return terminal;
}

std::vector<std::string> ProgramCommand(const std::string& program) {
  std::vector<std::string> command;
  if (const char* wrapper = getenv("E2E_WRAPPER")) {
    // The wrapper is split at white space with no quoting, while the program's path stays one word
    // even if it holds spaces.
    std::istringstream words(wrapper);
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(program);
  return command;
}

namespace {

// The runner's environment with `changes` made, as "NAME=VALUE" entries.
std::vector<std::string> ChildEnvironment(const std::vector<EnvironmentChange>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  for (const EnvironmentChange& change : changes) {
    // The "=" keeps a change to PATH from also removing PATHEXT. A change without a value only
    // removes the variable.
    const std::string prefix = change.name + "=";
    std::erase_if(entries, [&](const std::string& e) { return e.starts_with(prefix); });
    if (change.value) entries.push_back(prefix + *change.value);
  }
  return entries;
}

// The pointers borrow from `strings`, which must outlive them unchanged; exec needs the closing
// null pointer.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The child's side of the start: never returns.
[[noreturn]] void BecomeProgram(const Launch& launch, char* const argv[], char* const envp[],
                                int execError) {
  if (launch.controllingTerminal) {
    // Only the leader of a session that has no terminal yet can take one, so setsid comes before
    // the ioctl.
    setsid();
    ioctl(*launch.controllingTerminal, TIOCSCTTY, 0);
  }
  // The copies are made in order, so an entry below its target names a descriptor already
  // replaced: {5, 0, 2} gives the program 5 as both input and output.
  for (int target = 0; target < 3; ++target) {
    if (launch.fds[static_cast<std::size_t>(target)] >= 0) {
      dup2(launch.fds[static_cast<std::size_t>(target)], target);
    } else {
      close(target);
    }
  }
  // A user's shell starts programs with the default signal actions; a
  // runner started in the background may have SIGINT ignored or blocked.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  signal(SIGHUP, launch.ignoreHangup ? SIG_IGN : SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  if (launch.fileSizeLimit) {
    const auto bytes = static_cast<rlim_t>(*launch.fileSizeLimit);
    const rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The signal mask survives exec, so a signal the runner had blocked would stay blocked in the
  // program.
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigprocmask(SIG_SETMASK, &unblocked, nullptr);
  execvpe(argv[0], argv, envp);
  // This is reached only when exec fails. _exit leaves out the exit handlers and does not flush
  // the output buffers copied from the runner, which would print their text twice.
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = write(execError, &error, sizeof error);
  _exit(127);
}

}  // namespace

Child::Child(const Launch& launch) {
  std::vector<std::string> words = launch.command;
  std::vector<std::string> environment = ChildEnvironment(launch.environment);
  // Built before the fork so that the child need not allocate: a heap lock held by another thread
  // at the fork would never be released there.
  const std::vector<char*> argv = Pointers(words);
  const std::vector<char*> envp = Pointers(environment);
  Pipe execError = MakePipe();
  pid_ = fork();
  if (pid_ < 0) throw SystemFailure("fork");
  if (pid_ == 0) BecomeProgram(launch, argv.data(), envp.data(), execError.write.Get());
  execError.write.Close();
  int error = 0;
  // A successful exec closes the child's write end and the read gives 0 bytes; a failed one sends
  // its errno. The runner's own write end has to be closed first, or the read would never end.
  const ssize_t got = read(execError.read.Get(), &error, sizeof error);
  if (got == static_cast<ssize_t>(sizeof error)) {
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw BrokenCase("cannot start " + words.front() + ": " + strerror(error));
  }
}

std::string Describe(const Ending& ending) {
  return (ending.kind == Ending::kExit ? "exit code " : "killed by signal ") +
         std::to_string(ending.number);
}

std::optional<int> Child::Await(Clock::time_point deadline) {
  const std::optional<Ending> ending = AwaitEnding(deadline);
  if (!ending) return std::nullopt;
  if (ending->kind == Ending::kSignal) {
    std::printf("the program was %s\n", Describe(*ending).c_str());
    return std::nullopt;
  }
  return ending->number;
}

std::optional<Ending> Child::AwaitEnding(Clock::time_point deadline) {
  int status = 0;
  for (;;) {
    // Polls every 5 ms. The status is asked for before the clock, so a program that has already
    // ended is not taken for a hang even when the deadline has passed.
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) {
      std::perror("waitpid");
      return std::nullopt;
    }
    if (Clock::now() >= deadline) {
      KillForHang();
      return std::nullopt;
    }
    const timespec pause = {0, 5'000'000};
    nanosleep(&pause, nullptr);
  }
  pid_ = -1;
  if (WIFSIGNALED(status)) return Ending{Ending::kSignal, WTERMSIG(status)};
  return Ending{Ending::kExit, WEXITSTATUS(status)};
}

void Child::KillForHang() {
  Kill();
  std::printf("the program did not end within %lld s (a hang, not a speed limit)\n",
              static_cast<long long>(kWatchdog.count()));
}

void Child::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// "bin/rootmax" gives the folder "bin/e2e-renamed-XXXXXX", whose six X's mkdtemp replaces in
// place. Without a slash, npos + 1 wraps to 0 and the folder is made in the current one.
RenamedProgram::RenamedProgram(const std::string& program, const std::string& fileName) {
  // Beside the program, so that the link stays on its file system.
  folder_ = program.substr(0, program.find_last_of('/') + 1) + "e2e-renamed-XXXXXX";
  if (mkdtemp(folder_.data()) == nullptr) throw SystemFailure("mkdtemp " + folder_);
  path_ = folder_ + "/" + fileName;
  if (link(program.c_str(), path_.c_str()) != 0) {
    // The destructor does not run when a constructor throws, so the folder is removed here. The
    // failure is built first because rmdir can change errno.
    const BrokenCase failure = SystemFailure("link " + path_);
    rmdir(folder_.c_str());
    throw failure;
  }
}

RenamedProgram::~RenamedProgram() {
  unlink(path_.c_str());
  rmdir(folder_.c_str());
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A passed deadline gives 0, since a negative timeout would make poll wait without limit.
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace e2e
