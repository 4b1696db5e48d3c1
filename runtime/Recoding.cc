// The recoding devices between a terminal's character set and CP866, on the
// conversions a backend opens. They name the sets IBM866 and UTF-32LE, as
// glibc's iconv and the built-in conversions do; where a conversion cannot
// be opened a terminal gets the raw bytes.
#include "runtime/Recoding.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>

#include "runtime/Errors.h"
#include "runtime/Platform.h"

namespace runtime {
namespace {

// The console's own code page, and the form that typed text takes between
// the terminal's set and it, so that a byte that is no character and a
// character that CP866 lacks can be told apart.
constexpr const char* kConsoleCharset = "IBM866";
constexpr const char* kWideCharset = "UTF-32LE";
constexpr std::size_t kWideUnit = 4;
// What stands for a character that the other side cannot carry, as a byte
// and as a wide character.
constexpr char kReplacement = '?';
constexpr std::string_view kWideReplacement{"?\0\0\0", kWideUnit};
// The sets whose bytes pass unchanged: ASCII, as the C and POSIX locales
// name it, and CP866 itself.
constexpr std::string_view kRawCharsets[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "IBM866",
                                             "CP866"};

// Converts what fits with `converter`, writing `replacement` for each
// character that the other side lacks or byte that starts none, which it
// steps over as `step` bytes, and for a character cut short by the end of
// the input. It stops when the input is all gone or the room is full.
void ConvertReplacing(CharsetConverter& converter, const char*& in, std::size_t& inLeft, char*& out,
                      std::size_t& outLeft, std::size_t step, std::string_view replacement) {
  for (;;) {
    const ConvertStop stop = converter.Convert(in, inLeft, out, outLeft);
    if ((stop != ConvertStop::kNoCharacter && stop != ConvertStop::kCutShort) ||
        outLeft < replacement.size()) {
      return;
    }
    const std::size_t skipped = stop == ConvertStop::kCutShort ? inLeft : std::min(step, inLeft);
    in += skipped;
    inLeft -= skipped;
    out = std::copy(replacement.begin(), replacement.end(), out);
    outLeft -= replacement.size();
  }
}

// Typed text in the terminal's set, read as CP866. A terminal hands a long
// line over in parts, so a character cut at the end of a read waits for the
// next one, and CP866 bytes beyond the capacity asked wait for the next call.
class RecodingSource final : public ByteSource {
 public:
  RecodingSource(ByteSource& terminal, const char* charset, ConverterOpener open)
      : terminal_(terminal),
        toWide_(open(kWideCharset, charset)),
        toConsole_(open(kConsoleCharset, kWideCharset)) {}

  bool IsOpen() const { return toWide_ && toConsole_; }

  ReadResult ReadSome(char* buffer, std::size_t capacity) override {
    for (;;) {
      Convert();
      if (readySize_ > 0) return Deliver(buffer, capacity);
      if (endPending_) {
        endPending_ = false;
        return {};
      }
      const ReadResult got =
          terminal_.ReadSome(raw_ + rawSize_, std::min(capacity, sizeof raw_ - rawSize_));
      if (got.error || (got.count == 0 && rawSize_ == 0)) return got;
      if (got.count == 0) {
        EndCutCharacter();
      } else {
        rawSize_ += got.count;
      }
    }
  }

 private:
  // Longer than any character of a terminal's set; a cut-off character
  // this long is taken for bytes that start none.
  static constexpr std::size_t kLongestCharacter = 16;

  // Recodes the whole characters read so far, as far as there is room.
  void Convert() {
    const char* in = raw_;
    std::size_t inLeft = rawSize_;
    while (inLeft > 0 && readySize_ < sizeof ready_) {
      char wide[sizeof ready_ * kWideUnit];
      char* out = wide;
      std::size_t outLeft = (sizeof ready_ - readySize_) * kWideUnit;
      const ConvertStop stop = toWide_->Convert(in, inLeft, out, outLeft);
      Narrow(wide, static_cast<std::size_t>(out - wide));
      if (stop == ConvertStop::kCutShort && inLeft < kLongestCharacter) break;
      if (stop == ConvertStop::kNoRoom && out == wide) break;
      if ((stop == ConvertStop::kNoCharacter || stop == ConvertStop::kCutShort) &&
          readySize_ < sizeof ready_) {
        // A byte that starts no character of the terminal's set.
        ++in;
        --inLeft;
        ready_[readySize_++] = kReplacement;
      }
    }
    std::memmove(raw_, in, inLeft);
    rawSize_ = inLeft;
  }

  // Appends wide characters as CP866, each one CP866 lacks as one `?`.
  void Narrow(const char* wide, std::size_t size) {
    char* out = ready_ + readySize_;
    std::size_t outLeft = sizeof ready_ - readySize_;
    ConvertReplacing(*toConsole_, wide, size, out, outLeft, kWideUnit, {&kReplacement, 1});
    readySize_ = sizeof ready_ - outLeft;
  }

  // The input ended inside a character: it stands as one `?`, then the end.
  void EndCutCharacter() {
    rawSize_ = 0;
    toWide_->Reset();
    ready_[readySize_++] = kReplacement;
    endPending_ = true;
  }

  ReadResult Deliver(char* buffer, std::size_t capacity) {
    const std::size_t count = std::min(capacity, readySize_);
    std::memcpy(buffer, ready_, count);
    std::memmove(ready_, ready_ + count, readySize_ - count);
    readySize_ -= count;
    return {count, 0};
  }

  ByteSource& terminal_;
  std::unique_ptr<CharsetConverter> toWide_;
  std::unique_ptr<CharsetConverter> toConsole_;
  char raw_[kBlockSize + kLongestCharacter];
  std::size_t rawSize_ = 0;
  char ready_[sizeof raw_];
  std::size_t readySize_ = 0;
  bool endPending_ = false;
};

// CP866 written to a terminal that shows another set. The recoding goes
// through a buffer of its own, so that the error report needs no memory.
class RecodingSink final : public ByteSink {
 public:
  RecodingSink(ByteSink& terminal, const char* charset, ConverterOpener open)
      : terminal_(terminal), toTerminal_(open(charset, kConsoleCharset)) {}

  bool IsOpen() const { return toTerminal_ != nullptr; }

  IoError WriteAll(const char* data, std::size_t size) override {
    const char* in = data;
    std::size_t inLeft = size;
    while (inLeft > 0) {
      char* out = recoded_;
      std::size_t outLeft = sizeof recoded_;
      // Each character the terminal's set lacks shows as one `?`.
      ConvertReplacing(*toTerminal_, in, inLeft, out, outLeft, 1, {&kReplacement, 1});
      const IoError code = terminal_.WriteAll(recoded_, sizeof recoded_ - outLeft);
      if (code) return code;
    }
    return {};
  }

  bool IsConsole() override { return terminal_.IsConsole(); }

 private:
  ByteSink& terminal_;
  std::unique_ptr<CharsetConverter> toTerminal_;
  // Room for a full stream buffer in a set of up to four bytes a character.
  char recoded_[4 * kBlockSize];
};

// Whether text in `charset` is CP866 as it stands: ASCII, CP866 itself, or no set named.
bool PassesRaw(const char* charset) {
  return charset == nullptr || std::find(std::begin(kRawCharsets), std::end(kRawCharsets),
                                         std::string_view(charset)) != std::end(kRawCharsets);
}

// A recoding device over `terminal`, or nothing where the bytes must pass
// as they are. It is made without throwing: with no memory left the
// terminal gets raw bytes.
template <typename Device, typename Terminal>
std::unique_ptr<Device> OpenRecoding(Terminal& terminal, const char* charset,
                                     ConverterOpener open) {
  if (PassesRaw(charset)) return nullptr;
  std::unique_ptr<Device> device(new (std::nothrow) Device(terminal, charset, open));
  if (!device || !device->IsOpen()) return nullptr;
  return device;
}

}  // namespace

std::unique_ptr<ByteSource> OpenRecodingSource(ByteSource& terminal, const char* charset,
                                               ConverterOpener open) {
  return OpenRecoding<RecodingSource>(terminal, charset, open);
}

std::unique_ptr<ByteSink> OpenRecodingSink(ByteSink& terminal, const char* charset,
                                           ConverterOpener open) {
  return OpenRecoding<RecodingSink>(terminal, charset, open);
}

std::string_view ToConsoleCharset(std::string_view text, const char* charset, char* buffer,
                                  std::size_t size, ConverterOpener open) {
  if (PassesRaw(charset)) return text;
  // Through wide characters, as typed text goes, so that a character CP866
  // lacks is one `?` however many bytes it takes.
  const std::unique_ptr<CharsetConverter> toWide = open(kWideCharset, charset);
  const std::unique_ptr<CharsetConverter> toConsole = open(kConsoleCharset, kWideCharset);
  if (!toWide || !toConsole) return text;
  const char* in = text.data();
  std::size_t inLeft = text.size();
  char* out = buffer;
  std::size_t outLeft = size;
  while (inLeft > 0 && outLeft > 0) {
    // No more wide characters than the room left takes, one byte each.
    char wide[256 * kWideUnit];
    char* wideEnd = wide;
    std::size_t wideLeft = std::min(sizeof wide, outLeft * kWideUnit);
    ConvertReplacing(*toWide, in, inLeft, wideEnd, wideLeft, 1, kWideReplacement);
    const char* narrow = wide;
    std::size_t narrowLeft = static_cast<std::size_t>(wideEnd - wide);
    ConvertReplacing(*toConsole, narrow, narrowLeft, out, outLeft, kWideUnit, {&kReplacement, 1});
  }
  return std::string_view(buffer, size - outLeft);
}

std::string_view ConsoleModuleName(std::string_view name, const char* (*charset)(),
                                   ConverterOpener open) {
  static char shown[4096];
  if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
    return ReplaceControls(name, false, shown, sizeof shown);
  }
  const char* const set = charset();
  const bool utf8 = set != nullptr && std::strcmp(set, "UTF-8") == 0;
  static char converted[4096];
  return ToConsoleCharset(ReplaceControls(name, utf8, shown, sizeof shown), set, converted,
                          sizeof converted, open);
}

StandardDevices::StandardDevices(ByteSource& input, ByteSink& output, ByteSink& error,
                                 Terminals terminals, const char* (*charset)(),
                                 ConverterOpener open)
    : input_(input), output_(output), error_(error) {
  if (!terminals.input && !terminals.output && !terminals.error) return;
  const char* const set = charset();
  if (terminals.input) recodedInput_ = OpenRecodingSource(input, set, open);
  if (terminals.output) recodedOutput_ = OpenRecodingSink(output, set, open);
  if (terminals.error) recodedError_ = OpenRecodingSink(error, set, open);
}

}  // namespace runtime
