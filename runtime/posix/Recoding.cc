// The conversions of the recoding devices on glibc's iconv.
#include "runtime/posix/Recoding.h"

#include <errno.h>
#include <iconv.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>

#include "runtime/Platform.h"
#include "runtime/Recoding.h"

namespace runtime {
namespace {

// One direction of iconv, closed with its owner.
class IconvConverter final : public CharsetConverter {
 public:
  explicit IconvConverter(iconv_t descriptor) : descriptor_(descriptor) {}
  ~IconvConverter() override { iconv_close(descriptor_); }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // iconv moves both pointers on and lowers both counts even when it stops early, so on any result
  // the caller sees how much was read and written and can go on from there.
  ConvertStop Convert(const char*& in, std::size_t& inLeft, char*& out,
                      std::size_t& outLeft) override {
    // iconv takes its input as char** but never writes through it.
    char* from = const_cast<char*>(in);
    const std::size_t done = iconv(descriptor_, &from, &inLeft, &out, &outLeft);
    in = from;
    // Success is the number of characters converted irreversibly, which may be above zero, so only
    // -1 means a stop.
    if (done != static_cast<std::size_t>(-1)) return ConvertStop::kDone;
    switch (errno) {
      case EILSEQ:
        return ConvertStop::kNoCharacter;
      case EINVAL:
        // The input ends inside a character: with UTF-8, a lone D0 from the pair D0 90 stays
        // unread with inLeft at 1, to be offered again with its next byte.
        return ConvertStop::kCutShort;
      default:
        return ConvertStop::kNoRoom;
    }
  }

  // Null buffers return the descriptor to its initial shift state without writing anything.
  void Reset() override { iconv(descriptor_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t descriptor_;
};

}  // namespace

std::unique_ptr<CharsetConverter> OpenIconvConverter(const char* to, const char* from) {
  const iconv_t descriptor = iconv_open(to, from);
  // iconv_open signals failure with -1, not null.
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return nullptr;
  std::unique_ptr<CharsetConverter> converter(new (std::nothrow) IconvConverter(descriptor));
  // Without a converter to own it, the descriptor must be closed here.
  if (!converter) iconv_close(descriptor);
  return converter;
}

std::unique_ptr<ByteSource> OpenRecodingSource(ByteSource& terminal, const char* charset) {
  // The added opener selects another overload, so this does not call itself.
  return OpenRecodingSource(terminal, charset, OpenIconvConverter);
}

std::unique_ptr<ByteSink> OpenRecodingSink(ByteSink& terminal, const char* charset) {
  return OpenRecodingSink(terminal, charset, OpenIconvConverter);
}

std::string_view ToConsoleCharset(std::string_view text, const char* charset, char* buffer,
                                  std::size_t size) {
  return ToConsoleCharset(text, charset, buffer, size, OpenIconvConverter);
}

}  // namespace runtime
