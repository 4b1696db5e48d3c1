// The console runtime's door to a POSIX system: the standard descriptors as
// devices, a terminal among them recoded to and from the locale's character
// set (Recoding.h), and the executable's name and load address from the
// system's own source (Image.h).
#include "runtime/Platform.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/Errors.h"
#include "runtime/Recoding.h"
#include "runtime/posix/Image.h"
#include "runtime/posix/Recoding.h"

namespace runtime {
namespace {

// The error of the call that just failed: a descriptor that is not open the
// right way is `notOpen`, any other errno is the system's own number.
IoError Refusal(std::int32_t notOpen) {
  return errno == EBADF ? IoError(notOpen) : IoError::System(errno);
}

class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int descriptor) : descriptor_(descriptor) {}

  ReadResult ReadSome(char* buffer, std::size_t capacity) override {
    for (;;) {
      const ssize_t got = read(descriptor_, buffer, capacity);
      if (got >= 0) return {static_cast<std::size_t>(got), 0};
      if (errno == EINTR) continue;
      return {0, Refusal(io_code::kNotOpenForInput)};
    }
  }

 private:
  int descriptor_;
};

class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}

  IoError WriteAll(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t put = write(descriptor_, data, size);
      if (put < 0) {
        if (errno == EINTR) continue;
        return Refusal(io_code::kNotOpenForOutput);
      }
      if (put == 0) return io_code::kDiskFull;
      data += put;
      size -= static_cast<std::size_t>(put);
    }
    return {};
  }

  bool IsConsole() override {
    struct stat status;
    return fstat(descriptor_, &status) == 0 && S_ISCHR(status.st_mode);
  }

 private:
  int descriptor_;
};

// Whether `name`, the environment's variable, is set: POSIX takes an empty
// value for an unset one.
bool IsSet(const char* name) {
  const char* const value = getenv(name);
  return value != nullptr && *value != '\0';
}

// The character set of the locale's text, as the environment chooses it.
// Where it chooses none (the C or POSIX character type, or a locale that is
// not installed, as on a bare system, in a container or over ssh) a terminal
// is taken as UTF-8, of which that locale's ASCII is a part; only LC_ALL set
// to C or POSIX keeps the raw CP866 bytes, the way to a CP866 console.
const char* ChooseLocaleCharset() {
  const char* const locale = setlocale(LC_CTYPE, "");
  const bool chosen =
      locale != nullptr && std::strcmp(locale, "C") != 0 && std::strcmp(locale, "POSIX") != 0;
  if (!chosen && !IsSet("LC_ALL")) return "UTF-8";
  return nl_langinfo(CODESET);
}

// The terminals' character set, chosen once: the module name and the
// streams both ask, and nothing sets the locale again.
const char* LocaleCharset() {
  static const char* const charset = ChooseLocaleCharset();
  return charset;
}

// The three standard streams, opened together on the console's first use.
// Each one that is a terminal speaks the locale's character set.
StandardDevices OpenStandardDevices() {
  // A write to a pipe whose reader has gone must come back as EPIPE, and
  // one past the file-size limit as EFBIG, to be reported like any refused
  // write, rather than kill the process silently.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  // The name is found while memory is sure to be there, for a report
  // that may come when none is left.
  ModuleName();
  static DescriptorSource input{STDIN_FILENO};
  static DescriptorSink output{STDOUT_FILENO};
  static DescriptorSink error{STDERR_FILENO};
  const Terminals terminals{isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1,
                            isatty(STDERR_FILENO) == 1};
  return {input, output, error, terminals, LocaleCharset, OpenIconvConverter};
}

StandardDevices& Streams() {
  static StandardDevices streams = OpenStandardDevices();
  return streams;
}

}  // namespace

ByteSource& StandardInput() { return Streams().Input(); }

ByteSink& StandardOutput() { return Streams().Output(); }

ByteSink& StandardError() { return Streams().Error(); }

std::string_view ModuleName() {
  static const std::string_view name =
      ConsoleModuleName(ExecutableFileName(), LocaleCharset, OpenIconvConverter);
  return name;
}

std::uint32_t ImageOffset(const void* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - LoadAddress());
}

}  // namespace runtime
