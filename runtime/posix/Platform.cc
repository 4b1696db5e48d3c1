// The console runtime's door to a POSIX system. Beyond plain POSIX it uses,
// where they exist:
// - /proc/self/exe (Linux) for the executable's name, falling back to glibc's
//   program_invocation_short_name, and to an empty name where neither is there;
// - dl_iterate_phdr (glibc, musl and the BSDs, from <link.h>) for the load
//   address; without it a code location is reported as its absolute address.
#include "runtime/Platform.h"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#if __has_include(<link.h>)
#include <link.h>
#define RUNTIME_HAS_DL_ITERATE_PHDR 1
#endif

#include <cstdint>
#include <string_view>

#include "runtime/Errors.h"

namespace runtime {
namespace {

class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int descriptor) : descriptor_(descriptor) {}

  ReadResult Read(char* buffer, std::size_t capacity) override {
    for (;;) {
      const ssize_t got = read(descriptor_, buffer, capacity);
      if (got >= 0) return {static_cast<std::size_t>(got), 0};
      if (errno == EINTR) continue;
      return {0, errno == EBADF ? io_code::kNotOpenForInput : errno};
    }
  }

 private:
  int descriptor_;
};

class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}

  std::int32_t Write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t put = write(descriptor_, data, size);
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno == EBADF ? io_code::kNotOpenForOutput : errno;
      }
      if (put == 0) return io_code::kDiskFull;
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

// The three standard streams, opened together on the console's first use.
struct StandardStreams {
  StandardStreams() {
    // A write to a pipe whose reader has gone must come back as EPIPE, to be
    // reported like any refused write, rather than kill the process silently.
    signal(SIGPIPE, SIG_IGN);
  }

  DescriptorSource input{STDIN_FILENO};
  DescriptorSink output{STDOUT_FILENO};
  DescriptorSink error{STDERR_FILENO};
};

StandardStreams& Streams() {
  static StandardStreams streams;
  return streams;
}

#if RUNTIME_HAS_DL_ITERATE_PHDR
int FindLoadAddress(struct dl_phdr_info* info, std::size_t, void* found) {
  // The first object listed is the executable itself.
  *static_cast<std::uintptr_t*>(found) = info->dlpi_addr;
  return 1;
}
#endif

std::uintptr_t LoadAddress() {
  std::uintptr_t base = 0;
#if RUNTIME_HAS_DL_ITERATE_PHDR
  dl_iterate_phdr(FindLoadAddress, &base);
#endif
  return base;
}

std::string_view FallbackName() {
#if defined(__GLIBC__)
  return program_invocation_short_name;
#else
  return {};
#endif
}

}  // namespace

ByteSource& StandardInput() { return Streams().input; }

ByteSink& StandardOutput() { return Streams().output; }

ByteSink& StandardError() { return Streams().error; }

std::string_view ModuleName() {
  static char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return FallbackName();
  const std::string_view full(path, static_cast<std::size_t>(length));
  return full.substr(full.find_last_of('/') + 1);
}

std::uint32_t ImageOffset(const void* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - LoadAddress());
}

}  // namespace runtime
