// A library preloaded into a program under test that interposes read(2) and
// write(2) on the standard descriptors, so that the program meets, at one
// chosen call, the faults a real device can give:
//   SWEEP_FD     the descriptor to disturb (0, 1 or 2);
//   SWEEP_CALL   which of its calls, counted from 1;
//   SWEEP_FAULT  errno:N (the call fails with errno N and moves nothing),
//                eintr (the call is interrupted before it moves anything),
//                short (the call moves one byte of what was asked);
//   SWEEP_LOG    a file that gets, for each read of descriptor 0 and each
//                write of descriptor 1, the bytes written to descriptor 1
//                before it, and at the end the calls made on each descriptor
//                and how many came on the disturbed one after its failure;
//   SWEEP_CAPTURE a file that gets every byte written to descriptor 1.
// Without SWEEP_FD the calls pass undisturbed and are only counted.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using ReadCall = ssize_t (*)(int, void*, size_t);
using WriteCall = ssize_t (*)(int, const void*, size_t);

struct Injector {
  ReadCall realRead = nullptr;
  WriteCall realWrite = nullptr;
  int fd = -1;
  long call = 0;
  int failure = 0;  // the errno of a failure, 0 for eintr or short
  bool interrupt = false;
  bool shorten = false;
  int log = -1;
  int capture = -1;
  long calls[3] = {0, 0, 0};
  long callsAfterFailure = 0;
  bool failed = false;
  long written = 0;
};

Injector& State() {
  static Injector injector;
  return injector;
}

long Number(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

int OpenOutput(const char* name) {
  const char* path = std::getenv(name);
  return path != nullptr ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
}

void Log(const char* text) {
  Injector& state = State();
  if (state.log >= 0) state.realWrite(state.log, text, std::strlen(text));
}

__attribute__((constructor)) void Start() {
  Injector& state = State();
  state.realRead = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
  state.realWrite = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
  state.fd = static_cast<int>(Number("SWEEP_FD", -1));
  state.call = Number("SWEEP_CALL", 0);
  const char* fault = std::getenv("SWEEP_FAULT");
  if (fault != nullptr && std::strncmp(fault, "errno:", 6) == 0) {
    state.failure = static_cast<int>(std::strtol(fault + 6, nullptr, 10));
  }
  state.interrupt = fault != nullptr && std::strcmp(fault, "eintr") == 0;
  state.shorten = fault != nullptr && std::strcmp(fault, "short") == 0;
  state.log = OpenOutput("SWEEP_LOG");
  state.capture = OpenOutput("SWEEP_CAPTURE");
}

__attribute__((destructor)) void Finish() {
  Injector& state = State();
  char line[160];
  std::snprintf(line, sizeof line, "calls %ld %ld %ld after-failure %ld\n", state.calls[0],
                state.calls[1], state.calls[2], state.callsAfterFailure);
  Log(line);
}

// Counts a call on `fd` and tells whether it is the one to disturb.
bool Disturbs(int fd) {
  Injector& state = State();
  if (fd < 0 || fd > 2) return false;
  if (state.failed && fd == state.fd) ++state.callsAfterFailure;
  return ++state.calls[fd] == state.call && fd == state.fd;
}

// Notes a call of `kind` on the descriptor the log follows, with the stdout
// bytes written before it.
void LogCall(const char* kind, long call) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %ld written %ld\n", kind, call, State().written);
  Log(line);
}

// Counts a call on `fd` moving `size` bytes and disturbs it if it is the
// chosen one: cut short to one byte, or failed (true) with errno set.
bool Fails(int fd, size_t& size) {
  Injector& state = State();
  if (!Disturbs(fd)) return false;
  if (state.shorten && size > 1) size = 1;
  if (!state.interrupt && state.failure == 0) return false;
  state.failed = state.failure != 0;
  errno = state.interrupt ? EINTR : state.failure;
  return true;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  Injector& state = State();
  if (fd == 0) LogCall("read", state.calls[0] + 1);
  if (Fails(fd, size)) return -1;
  return state.realRead(fd, buffer, size);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  Injector& state = State();
  if (fd == 1) LogCall("write", state.calls[1] + 1);
  if (Fails(fd, size)) return -1;
  const ssize_t put = state.realWrite(fd, data, size);
  if (fd == 1 && put > 0) {
    state.written += put;
    if (state.capture >= 0) state.realWrite(state.capture, data, static_cast<size_t>(put));
  }
  return put;
}
