#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "recoding/Convertor.h"
#include "tests/support/Recode.h"
#include "tests/support/ShowBytes.h"

namespace {

using namespace std::string_literals;
using testing_support::Hex;
using testing_support::Recode;

// Texts of several bytes; each byte alone is checked against iconv below.
TEST(WinToDos, EdgeCases) {
  const std::string border = "   #" + std::string(55, '-') + "#";
  const std::string allAscii = [] {
    std::string text;
    for (int b = 0; b < 0x80; ++b) text += static_cast<char>(b);
    return text;
  }();
  struct Row {
    std::string source;
    std::string expected;
  };
  const Row rows[] = {
      {"", ""},
      {border, border},
      {allAscii, allAscii},
      {"\xD0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2\x3D", "\x90\xA5\xA7\xE3\xAB\xEC\xE2\xA0\xE2\x3D"},
      {"\xA8\xB8", "\xA8\xB8"},
      {"\x80\x9F\xA0\xB9", "\x80\x9F\xA0\xB9"},
      {"\0\xC0\0\xFF\0"s, "\0\x80\0\xEF\0"s},
      {"a\xC1"
       "b\xF1"
       "c",
       "a\x81"
       "b\xE1"
       "c"},
  };
  for (const Row& row : rows) {
    const ByteString result = WinToDos(row.source);
    EXPECT_EQ(Hex(result), Hex(row.expected)) << "source: " << Hex(row.source);
    EXPECT_EQ(result.size(), row.source.size()) << "source: " << Hex(row.source);
  }
}

TEST(WinToDos, EveryByteAgainstIconv) {
  ASSERT_TRUE(Recode("a", "CP1251", "CP866")) << "iconv has no CP1251 to CP866 conversion";
  for (int b = 0; b <= 0xFF; ++b) {
    const char byte = static_cast<char>(b);
    const ByteString result = WinToDos(std::string_view(&byte, 1));
    if (b >= 0xC0) {
      // The Cyrillic letters А..я are exactly what the console must show.
      EXPECT_EQ(Hex(result), Hex(Recode({&byte, 1}, "CP1251", "CP866").value_or("")))
          << "byte " << Hex({&byte, 1});
    } else {
      // Ё, ё and the rest of 0x80..0xBF stay, even where iconv would recode them.
      EXPECT_EQ(Hex(result), Hex({&byte, 1})) << "byte " << Hex({&byte, 1});
    }
  }
}

}  // namespace
