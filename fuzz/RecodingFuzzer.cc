// The terminal recoding against iconv's own answers, one character at a
// time, under fuzzer-chosen reads of the terminal, read capacities and write
// sizes, in four terminal sets: UTF-8, KOI8-R, CP1251 and GB18030, whose
// characters of up to four bytes the reads cut anywhere; and in UTF-8 once
// more over the built-in conversions of the web backend (BuiltInCharsets.h),
// which must answer as iconv does.
//   typed      the bytes typed in the terminal's set arrive as CP866, each
//              character CP866 lacks, each byte that starts no character and
//              a character cut short by the end of input as one `?`;
//   shown      the bytes written as CP866 reach the terminal in its set, each
//              character the set lacks as one `?`;
//   round trip what was shown, typed back, is the text again, with `?` only
//              where the set lacks a character: no byte invented or lost.
//
// Input layout: [set][read count][read sizes...][capacity count]
// [capacities...][write count][write sizes...] and the rest is the text.
#include <errno.h>
#include <iconv.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzBytes.h"
#include "runtime/BuiltInCharsets.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
#include "runtime/Platform.h"
#include "runtime/Recoding.h"
#include "runtime/posix/Recoding.h"
#include "tests/support/MemoryDevices.h"
#include "tests/support/ShowBytes.h"

namespace {

using fuzzing::Check;
using testing_support::ShowBytes;

// A terminal's set and the conversions the recoding opens for it.
struct TerminalSet {
  const char* name;
  runtime::ConverterOpener open;
  const char* shown;
};

constexpr TerminalSet kSets[] = {{"UTF-8", runtime::OpenIconvConverter, "UTF-8"},
                                 {"KOI8-R", runtime::OpenIconvConverter, "KOI8-R"},
                                 {"CP1251", runtime::OpenIconvConverter, "CP1251"},
                                 {"GB18030", runtime::OpenIconvConverter, "GB18030"},
                                 {"UTF-8", runtime::OpenBuiltInConverter, "built-in UTF-8"}};
constexpr std::size_t kSetCount = std::size(kSets);
constexpr char kReplacement = '?';
constexpr std::size_t kWideUnit = 4;

// One direction of iconv for the model, each conversion from a fresh state.
class Conversion {
 public:
  Conversion(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {
    Check(descriptor_ != reinterpret_cast<iconv_t>(-1), "iconv lacks a set of the model");
  }
  ~Conversion() { iconv_close(descriptor_); }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // Converts all of `text` into `out`: 0, or the reason it stopped (EILSEQ,
  // or EINVAL for a character cut short by the end of `text`).
  int Convert(std::string_view text, std::string& out) {
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    // iconv takes its input as char** but never writes through it.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    for (;;) {
      char buffer[64];
      char* put = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t done = iconv(descriptor_, &in, &inLeft, &put, &room);
      out.append(buffer, static_cast<std::size_t>(put - buffer));
      if (done != static_cast<std::size_t>(-1)) return 0;
      if (errno != E2BIG) return errno;
    }
  }

 private:
  iconv_t descriptor_;
};

// What the recoding of one terminal set must do, worked out character by
// character with iconv.
class Model {
 public:
  explicit Model(const char* set)
      : toWide_("UTF-32LE", set), toConsole_("IBM866", "UTF-32LE"), toTerminal_(set, "IBM866") {
    for (std::size_t byte = 0; byte < shown_.size(); ++byte) {
      const char cp866 = static_cast<char>(byte);
      lacks_[byte] = toTerminal_.Convert({&cp866, 1}, shown_[byte]) != 0;
      if (lacks_[byte]) shown_[byte] = std::string(1, kReplacement);
    }
  }

  // CP866 for `typed` in the terminal's set.
  std::string Typed(std::string_view typed) {
    std::string expected;
    std::string wide;
    for (std::size_t at = 0; at < typed.size();) {
      // The shortest run of bytes that is one character; none where the
      // bytes at `at` start no character, or one cut short by the end.
      int stop = EINVAL;
      std::size_t length = 0;
      while (stop == EINVAL && at + length < typed.size()) {
        stop = toWide_.Convert(typed.substr(at, ++length), wide);
      }
      if (stop == EINVAL) return expected + kReplacement;
      if (stop == EILSEQ) {
        expected += kReplacement;
        ++at;
        continue;
      }
      expected += Narrow(wide);
      at += length;
    }
    return expected;
  }

  // The terminal's set for CP866 `text`.
  std::string Shown(std::string_view text) const {
    std::string expected;
    for (const char byte : text) expected += shown_[static_cast<unsigned char>(byte)];
    return expected;
  }

  // CP866 `text` after a trip to the terminal's set and back.
  std::string RoundTrip(std::string text) const {
    for (char& byte : text) {
      if (lacks_[static_cast<unsigned char>(byte)]) byte = kReplacement;
    }
    return text;
  }

 private:
  // Wide characters as CP866, each one CP866 lacks as `?`.
  std::string Narrow(std::string_view wide) {
    std::string narrow;
    std::string one;
    for (std::size_t at = 0; at + kWideUnit <= wide.size(); at += kWideUnit) {
      narrow += toConsole_.Convert(wide.substr(at, kWideUnit), one) == 0 ? one : "?";
    }
    return narrow;
  }

  Conversion toWide_;
  Conversion toConsole_;
  Conversion toTerminal_;
  std::array<std::string, 256> shown_;
  std::array<bool, 256> lacks_{};
};

// The model of set `index`, opened on first use and kept for the run.
Model& ModelOf(std::size_t index) {
  static std::array<std::unique_ptr<Model>, kSetCount> models;
  if (!models[index]) models[index] = std::make_unique<Model>(kSets[index].name);
  return *models[index];
}

// A count from 1 to 8 of sizes from 1 to `largest`.
std::vector<std::size_t> Sizes(fuzzing::FuzzBytes& bytes, std::size_t largest) {
  std::vector<std::size_t> sizes(bytes.Take() % 8 + 1);
  for (std::size_t& size : sizes) size = bytes.Take() % largest + 1;
  return sizes;
}

// Reads `typed` from a terminal in set `set` through the recoding, the
// terminal handing it over in `reads`, the reads asking `capacities`.
std::string ReadRecoded(const std::string& typed, const TerminalSet& set,
                        const std::vector<std::size_t>& reads,
                        const std::vector<std::size_t>& capacities) {
  constexpr char kUntouched = '\x5A';
  constexpr std::size_t kGuard = 16;
  testing_support::MemorySource terminal(typed, reads);
  const std::unique_ptr<runtime::ByteSource> source =
      runtime::OpenRecodingSource(terminal, set.name, set.open);
  Check(source != nullptr, "the recoding source did not open");
  std::string delivered;
  // Each byte typed gives at most one byte of CP866.
  for (std::size_t call = 0; call <= typed.size(); ++call) {
    const std::size_t capacity = capacities[call % capacities.size()];
    std::string buffer(capacity + kGuard, kUntouched);
    const runtime::ReadResult got = source->ReadSome(buffer.data(), capacity);
    Check(!got.error, "the recoding source refused a read the terminal gave");
    Check(got.count <= capacity, "a read delivered more than its capacity");
    Check(buffer.substr(capacity) == std::string(kGuard, kUntouched),
          "a read wrote beyond its capacity");
    if (got.count == 0) return delivered;
    delivered.append(buffer.data(), got.count);
  }
  fuzzing::Fail("the recoding source delivered more bytes than were typed");
}

// Writes CP866 `text` through the recoding to a terminal in set `set`, in
// pieces of the sizes in `writes`, and returns what the terminal got.
std::string WriteRecoded(std::string_view text, const TerminalSet& set,
                         const std::vector<std::size_t>& writes) {
  testing_support::MemorySink terminal;
  const std::unique_ptr<runtime::ByteSink> sink =
      runtime::OpenRecodingSink(terminal, set.name, set.open);
  Check(sink != nullptr, "the recoding sink did not open");
  for (std::size_t piece = 0; !text.empty(); ++piece) {
    const std::string_view part = text.substr(0, writes[piece % writes.size()]);
    Check(!sink->WriteAll(part.data(), part.size()), "the recoding sink refused a write");
    text.remove_prefix(part.size());
  }
  return terminal.Bytes();
}

void Compare(const std::string& expected, const std::string& actual, const char* what,
             const char* set, const std::string& input) {
  if (expected == actual) return;
  std::fprintf(stderr, "%s in %s, input %s:\n  expected %s\n  actual   %s\n", what, set,
               ShowBytes(input).c_str(), ShowBytes(expected).c_str(), ShowBytes(actual).c_str());
  fuzzing::Fail("the recoding differs from iconv's answers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzBytes bytes(data, size);
  const std::size_t index = bytes.Take() % kSetCount;
  const std::vector<std::size_t> reads = Sizes(bytes, runtime::kBlockSize);
  const std::vector<std::size_t> capacities = Sizes(bytes, runtime::kBlockSize);
  const std::vector<std::size_t> writes = Sizes(bytes, 4 * runtime::kBlockSize);
  const std::string text = bytes.Rest();
  const TerminalSet& set = kSets[index];
  Model& model = ModelOf(index);

  Compare(model.Typed(text), ReadRecoded(text, set, reads, capacities), "typed", set.shown, text);
  const std::string shown = WriteRecoded(text, set, writes);
  Compare(model.Shown(text), shown, "shown", set.shown, text);
  Compare(model.RoundTrip(text), ReadRecoded(shown, set, reads, capacities), "round trip",
          set.shown, text);
  return 0;
}
