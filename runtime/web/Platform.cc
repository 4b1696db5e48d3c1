// The console runtime's door to a WebAssembly host: the standard streams
// over the few imports of Host.js, which node answers from the process's
// descriptors 0, 1 and 2 and a web page from its terminal. A terminal among
// them speaks the locale's character set (UTF-8 on a page), recoded by the
// built-in conversions, since the C library here has no CP866. The host
// tells no load address: a report's code location is 00000000.
#include "runtime/Platform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/BuiltInCharsets.h"
#include "runtime/Errors.h"
#include "runtime/Recoding.h"

// The host's side (Host.js). A negative count is the system's error number,
// negated; a read may suspend the program until the page's terminal has a line.
extern "C" {
int WebRead(int descriptor, char* buffer, std::size_t capacity);
int WebWrite(int descriptor, const char* data, std::size_t size);
int WebIsConsole(int descriptor);
int WebIsTerminal(int descriptor);
int WebEnvironment(const char* name, char* buffer, std::size_t size);
int WebModuleName(char* buffer, std::size_t size);
}

namespace runtime {
namespace {

// The numbers of the refusals that the backend tells apart, as the Linux
// host that node runs on numbers them.
constexpr std::int32_t kInterrupted = 4;
constexpr std::int32_t kBadDescriptor = 9;

// The error of a refusal the host numbered `number`: a descriptor that is
// not open the right way is `notOpen`, any other the system's own number.
IoError Refusal(int number, std::int32_t notOpen) {
  return number == kBadDescriptor ? IoError(notOpen) : IoError::System(number);
}

class HostSource final : public ByteSource {
 public:
  explicit HostSource(int descriptor) : descriptor_(descriptor) {}

  ReadResult ReadSome(char* buffer, std::size_t capacity) override {
    for (;;) {
      const int got = WebRead(descriptor_, buffer, capacity);
      if (got >= 0) return {static_cast<std::size_t>(got), 0};
      if (-got == kInterrupted) continue;
      return {0, Refusal(-got, io_code::kNotOpenForInput)};
    }
  }

 private:
  int descriptor_;
};

class HostSink final : public ByteSink {
 public:
  explicit HostSink(int descriptor) : descriptor_(descriptor) {}

  IoError WriteAll(const char* data, std::size_t size) override {
    while (size > 0) {
      const int put = WebWrite(descriptor_, data, size);
      if (put < 0) {
        if (-put == kInterrupted) continue;
        return Refusal(-put, io_code::kNotOpenForOutput);
      }
      if (put == 0) return io_code::kDiskFull;
      data += put;
      size -= static_cast<std::size_t>(put);
    }
    return {};
  }

  bool IsConsole() override { return WebIsConsole(descriptor_) != 0; }

 private:
  int descriptor_;
};

// The value of the host's environment variable `name`, in `buffer` of
// `size` bytes; empty where it is unset or too long to be a locale's name.
std::string_view Environment(const char* name, char* buffer, std::size_t size) {
  const int length = WebEnvironment(name, buffer, size);
  return length > 0 ? std::string_view(buffer, static_cast<std::size_t>(length))
                    : std::string_view();
}

// `byte` with an ASCII capital made small.
char Small(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// Whether `a` and `b` are the same but for the case of ASCII letters.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Small(x) == Small(y); });
}

// The character set of the locale that the environment chooses, as glibc
// finds it: LC_ALL, else LC_CTYPE, else LANG. A locale that names none (C,
// POSIX, none set) leaves a terminal taken as UTF-8, but LC_ALL set to C or
// POSIX keeps the raw CP866 bytes; a locale's set is what follows its dot.
// The host has no locales installed to check a name against.
const char* ChooseLocaleCharset() {
  static char values[3][256];
  const std::string_view all = Environment("LC_ALL", values[0], sizeof values[0]);
  std::string_view locale = all;
  if (locale.empty()) locale = Environment("LC_CTYPE", values[1], sizeof values[1]);
  if (locale.empty()) locale = Environment("LANG", values[2], sizeof values[2]);
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) {
    return (all == "C" || all == "POSIX") ? "ANSI_X3.4-1968" : "UTF-8";
  }
  const std::string_view charset = locale.substr(dot + 1, locale.find('@') - dot - 1);
  if (SameLetters(charset, "UTF-8") || SameLetters(charset, "utf8")) return "UTF-8";
  static char named[64];
  const std::size_t size = std::min(charset.size(), sizeof named - 1);
  std::memcpy(named, charset.data(), size);
  named[size] = '\0';
  return named;
}

const char* LocaleCharset() {
  static const char* const charset = ChooseLocaleCharset();
  return charset;
}

// The three standard streams, opened together on the console's first use.
// Each one that is a terminal speaks the locale's character set.
StandardDevices OpenStandardDevices() {
  // The name is found while memory is sure to be there, for a report
  // that may come when none is left.
  ModuleName();
  static HostSource input{0};
  static HostSink output{1};
  static HostSink error{2};
  const Terminals terminals{WebIsTerminal(0) != 0, WebIsTerminal(1) != 0, WebIsTerminal(2) != 0};
  return {input, output, error, terminals, LocaleCharset, OpenBuiltInConverter};
}

StandardDevices& Streams() {
  static StandardDevices streams = OpenStandardDevices();
  return streams;
}

// The program's file name as the host tells it, in the locale's set.
std::string_view HostModuleName() {
  static char name[4096];
  const int length = WebModuleName(name, sizeof name);
  return length > 0 ? std::string_view(name, static_cast<std::size_t>(length)) : std::string_view();
}

}  // namespace

ByteSource& StandardInput() { return Streams().Input(); }

ByteSink& StandardOutput() { return Streams().Output(); }

ByteSink& StandardError() { return Streams().Error(); }

std::string_view ModuleName() {
  static const std::string_view name =
      ConsoleModuleName(HostModuleName(), LocaleCharset, OpenBuiltInConverter);
  return name;
}

std::uint32_t ImageOffset(const void*) { return 0; }

}  // namespace runtime
