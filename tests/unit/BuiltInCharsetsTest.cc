// The built-in conversions against glibc's iconv, which they stand in for
// where the C library has no CP866: each row's input converted by both, the
// stop, the bytes taken and the bytes made compared.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "runtime/BuiltInCharsets.h"
#include "runtime/Platform.h"
#include "runtime/Recoding.h"
#include "runtime/posix/Recoding.h"
#include "tests/support/MemoryDevices.h"
#include "tests/support/ShowBytes.h"

namespace {

using testing_support::ShowBytes;

// What one call of Convert did.
struct Answer {
  runtime::ConvertStop stop = runtime::ConvertStop::kDone;
  std::size_t taken = 0;
  std::string made;

  bool operator==(const Answer&) const = default;
};

Answer Convert(runtime::ConverterOpener open, const char* to, const char* from,
               const std::string& input, std::size_t room) {
  const std::unique_ptr<runtime::CharsetConverter> converter = open(to, from);
  if (converter == nullptr) {
    ADD_FAILURE() << "no conversion from " << from << " to " << to;
    return {};
  }
  std::string out(room, '\0');
  const char* in = input.data();
  std::size_t inLeft = input.size();
  char* put = out.data();
  std::size_t outLeft = room;
  Answer answer;
  answer.stop = converter->Convert(in, inLeft, put, outLeft);
  answer.taken = input.size() - inLeft;
  answer.made = out.substr(0, room - outLeft);
  return answer;
}

struct Row {
  const char* to;
  const char* from;
  std::string input;
  std::size_t room;
};

std::string Wide(char32_t point) {
  std::string bytes;
  for (int at = 0; at < 4; ++at) bytes += static_cast<char>((point >> (8 * at)) & 0xFF);
  return bytes;
}

std::vector<Row> Rows() {
  std::vector<Row> rows = {
      // Whole characters, and a room too small for the next one.
      {"UTF-32LE", "UTF-8", "п р\n", 64},
      {"UTF-32LE", "UTF-8", "пр", 5},
      {"UTF-32LE", "UTF-8", "€😀", 64},
      // Bytes that start no character: strays, overlong forms, surrogates,
      // points past U+10FFFF, the old five- and six-byte forms.
      {"UTF-32LE", "UTF-8", "a\x80", 64},
      {"UTF-32LE", "UTF-8", "\xff", 64},
      {"UTF-32LE", "UTF-8", "\xc0\xaf", 64},
      {"UTF-32LE", "UTF-8", "\xc1\xbf", 64},
      {"UTF-32LE", "UTF-8", "\xe0\x80\xaf", 64},
      {"UTF-32LE", "UTF-8", "\xf0\x80\x80\xaf", 64},
      {"UTF-32LE", "UTF-8", "\xed\xa0\x80", 64},
      {"UTF-32LE", "UTF-8", "\xf4\x90\x80\x80", 64},
      {"UTF-32LE", "UTF-8", "\xf8\x88\x80\x80\x80", 64},
      {"UTF-32LE", "UTF-8", "\xfc\x84\x80\x80\x80\x80", 64},
      {"UTF-32LE", "UTF-8",
       "\xe2\x82"
       "a",
       64},
      // Characters cut short by the end, every byte so far a possible part.
      {"UTF-32LE", "UTF-8", "\xd0", 64},
      {"UTF-32LE", "UTF-8", "a\xe2\x82", 64},
      {"UTF-32LE", "UTF-8", "\xf0\x9f\x98", 64},
      {"UTF-32LE", "UTF-8", "\xe0\x80", 64},
      {"UTF-32LE", "UTF-8", "\xf8\x88", 64},
      {"UTF-32LE", "UTF-8", "\xfc", 64},
      // Wide characters as CP866: those it lacks, the dropped language
      // tags, points that are none, a unit cut short, no room.
      {"IBM866", "UTF-32LE", Wide(U'п') + Wide(U'Ё') + Wide(U'■') + Wide(0xA0), 64},
      {"IBM866", "UTF-32LE", Wide(U'a') + Wide(U'€'), 64},
      {"IBM866", "UTF-32LE", Wide(0xE0041) + Wide(U'a'), 64},
      {"IBM866", "UTF-32LE", Wide(0xD800), 64},
      {"IBM866", "UTF-32LE", Wide(0x110000), 64},
      {"IBM866", "UTF-32LE", Wide(U'a').substr(0, 3), 64},
      {"IBM866", "UTF-32LE", Wide(U'a') + Wide(U'b'), 1},
      {"UTF-8", "UTF-32LE", Wide(U'😀') + Wide(0xE0041), 64},
      {"UTF-8", "IBM866", "\x8f \xe0\r\n", 4},
  };
  // Every CP866 byte, shown in UTF-8 and as a wide character.
  for (int value = 0; value <= 0xFF; ++value) {
    const std::string byte(1, static_cast<char>(value));
    rows.push_back({"UTF-8", "IBM866", byte, 8});
    rows.push_back({"UTF-32LE", "IBM866", byte, 8});
  }
  return rows;
}

TEST(BuiltInCharsets, AnswerAsIconvDoes) {
  for (const Row& row : Rows()) {
    const Answer ours =
        Convert(runtime::OpenBuiltInConverter, row.to, row.from, row.input, row.room);
    const Answer iconvs =
        Convert(runtime::OpenIconvConverter, row.to, row.from, row.input, row.room);
    EXPECT_EQ(static_cast<int>(ours.stop), static_cast<int>(iconvs.stop))
        << row.from << " to " << row.to << ", input " << ShowBytes(row.input);
    EXPECT_EQ(ours.taken, iconvs.taken)
        << row.from << " to " << row.to << ", input " << ShowBytes(row.input);
    EXPECT_EQ(ShowBytes(ours.made), ShowBytes(iconvs.made))
        << row.from << " to " << row.to << ", input " << ShowBytes(row.input);
  }
}

TEST(BuiltInCharsets, KnowOnlyTheirThreeSets) {
  for (const char* other : {"KOI8-R", "CP866", "utf-8", "UTF-32", ""}) {
    EXPECT_EQ(runtime::OpenBuiltInConverter("IBM866", other), nullptr) << other;
    EXPECT_EQ(runtime::OpenBuiltInConverter(other, "UTF-8"), nullptr) << other;
  }
}

// What the recoding source over `open` delivers of `typed` from a UTF-8
// terminal that hands it over one byte a read.
std::string TypedThrough(runtime::ConverterOpener open, const std::string& typed) {
  testing_support::MemorySource terminal(typed, {1});
  const std::unique_ptr<runtime::ByteSource> source =
      runtime::OpenRecodingSource(terminal, "UTF-8", open);
  if (source == nullptr) {
    ADD_FAILURE() << "the recoding source did not open";
    return {};
  }
  std::string delivered;
  char buffer[runtime::kBlockSize];
  for (;;) {
    const runtime::ReadResult got = source->ReadSome(buffer, sizeof buffer);
    if (got.count == 0 || got.error) return delivered;
    delivered.append(buffer, got.count);
  }
}

TEST(BuiltInCharsets, TypedTextArrivesAsOverIconv) {
  const std::vector<std::string> typed = {
      "а Б в г Д ёж П р\n", "a€b中c😀d\n",           "\xd0\xbf\xbf\xd0\xbf",
      "\xe2\x82\n\xd0",     "\xed\xa0\x80\xc0\xaf", "\xf8\x88\x80\x80\x80z",
  };
  for (const std::string& text : typed) {
    EXPECT_EQ(ShowBytes(TypedThrough(runtime::OpenBuiltInConverter, text)),
              ShowBytes(TypedThrough(runtime::OpenIconvConverter, text)))
        << "input " << ShowBytes(text);
  }
}

}  // namespace
