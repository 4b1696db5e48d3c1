#include "runtime/Platform.h"

#include <errno.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace runtime {
namespace {

// The codes that say a standard stream is not open for the transfer asked.
constexpr std::int32_t kNotOpenForInput = 104;
constexpr std::int32_t kNotOpenForOutput = 105;
// A write that the system accepted without taking a byte.
constexpr std::int32_t kDiskFull = 101;

// A write to a pipe whose reader has gone must come back as EPIPE, to be
// reported like any refused write, rather than kill the process silently.
void IgnoreBrokenPipes() {
  static const bool ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  static_cast<void>(ignored);
}

class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int descriptor) : descriptor_(descriptor) {}

  ReadResult Read(char* buffer, std::size_t capacity) override {
    for (;;) {
      const ssize_t got = read(descriptor_, buffer, capacity);
      if (got >= 0) return {static_cast<std::size_t>(got), 0};
      if (errno == EINTR) continue;
      return {0, errno == EBADF ? kNotOpenForInput : errno};
    }
  }

 private:
  int descriptor_;
};

class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}

  std::int32_t Write(const char* data, std::size_t size) override {
    IgnoreBrokenPipes();
    while (size > 0) {
      const ssize_t put = write(descriptor_, data, size);
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno == EBADF ? kNotOpenForOutput : errno;
      }
      if (put == 0) return kDiskFull;
      data += put;
      size -= static_cast<std::size_t>(put);
    }
    return 0;
  }

  bool IsConsole() override {
    struct stat status;
    return fstat(descriptor_, &status) == 0 && S_ISCHR(status.st_mode);
  }

 private:
  int descriptor_;
};

int FindLoadAddress(struct dl_phdr_info* info, std::size_t, void* found) {
  // The first object listed is the executable itself.
  *static_cast<std::uintptr_t*>(found) = info->dlpi_addr;
  return 1;
}

}  // namespace

ByteSource& StandardInput() {
  static DescriptorSource source(STDIN_FILENO);
  return source;
}

ByteSink& StandardOutput() {
  static DescriptorSink sink(STDOUT_FILENO);
  return sink;
}

ByteSink& StandardError() {
  static DescriptorSink sink(STDERR_FILENO);
  return sink;
}

std::string ModuleName() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
    return program_invocation_short_name;
  }
  const std::string full(path, static_cast<std::size_t>(length));
  return full.substr(full.find_last_of('/') + 1);
}

std::uint32_t ImageOffset(const void* address) {
  std::uintptr_t base = 0;
  dl_iterate_phdr(FindLoadAddress, &base);
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - base);
}

}  // namespace runtime
