// The byte string on its own: appends of any sizes, across the C library's
// switch from its heap to blocks of their own, come back as one text, byte
// for byte; and a copy is a value of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/ByteString.h"

namespace {

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

// Bytes that differ from their neighbours, so that a lost or doubled run shows.
std::string Pattern(std::size_t size, std::size_t offset) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((offset + i) * 7 % 251);
  return bytes;
}

std::string ShowSizes(const std::vector<std::size_t>& sizes) {
  std::string text = "appends of";
  for (const std::size_t size : sizes) {
    text += ' ';
    text += std::to_string(size);
  }
  return text;
}

TEST(ByteString, AppendsComeBackAsOneText) {
  const std::vector<std::vector<std::size_t>> rows = {
      {},
      {0},
      {1},
      {128, 128, 5},
      {63, 1, 1},
      {kMebibyte},
      {kMebibyte, 0},
      {kMebibyte, 1},
      {1, kMebibyte},
      {kMebibyte - 1, 1, 1},
      {kMebibyte + 1},
      {kMebibyte - 3, 2 * kMebibyte + 7, 128},
      {3 * kMebibyte},
  };
  for (const std::vector<std::size_t>& sizes : rows) {
    ByteString text = "left from before";
    text.clear();
    std::string expected;
    for (const std::size_t size : sizes) {
      const std::string part = Pattern(size, expected.size());
      text.append(part.data(), part.size());
      expected += part;
    }
    ASSERT_EQ(text.size(), expected.size()) << ShowSizes(sizes);
    EXPECT_TRUE(std::string_view(text) == expected) << ShowSizes(sizes);
  }
}

// A line grown 128 bytes at a time, as a line read grows it, to 8 MiB.
TEST(ByteString, BlockAppendsOfALongLine) {
  ByteString text;
  std::string expected;
  while (expected.size() < 8 * kMebibyte) {
    const std::string block = Pattern(128, expected.size());
    text.append(block.data(), block.size());
    expected += block;
  }
  EXPECT_TRUE(std::string_view(text) == expected);
}

// Changing a copy, or the original, never changes the other, whatever way
// the copy was made; a moved-from text is empty and usable.
TEST(ByteString, CopiesAreValuesOfTheirOwn) {
  const ByteString original = Pattern(3 * kMebibyte, 0);
  const ByteString small = "abc";
  ByteString constructed(original);
  ByteString assigned = small;
  assigned = original;
  constructed[0] = '*';
  assigned[assigned.size() - 1] = '*';
  EXPECT_EQ(original, ByteString(Pattern(3 * kMebibyte, 0)));
  EXPECT_NE(constructed, original);
  EXPECT_NE(assigned, original);
  EXPECT_EQ(small, "abc");

  ByteString moved = std::move(constructed);
  EXPECT_EQ(moved.size(), original.size());
  EXPECT_EQ(moved[0], '*');
  EXPECT_TRUE(constructed.empty());
  constructed += "again";
  EXPECT_EQ(constructed, "again");

  ByteString self = "self";
  const ByteString& alias = self;
  self = alias;
  EXPECT_EQ(self, "self");
}

TEST(ByteString, BuildsAndComparesAsText) {
  struct Row {
    ByteString built;
    std::string_view expected;
  };
  ByteString resized = "abcdef";
  resized.resize(3);
  ByteString extended = "ab";
  extended.resize(4);
  const Row rows[] = {
      {ByteString(), ""},
      {ByteString(""), ""},
      {ByteString(3, 'x'), "xxx"},
      {ByteString(std::string("a\0b", 3)), std::string_view("a\0b", 3)},
      {ByteString("ab") + "cd" + ByteString(1, 'e'), "abcde"},
      {ByteString("hello world").substr(6), "world"},
      {ByteString("hello world").substr(1, 4), "ello"},
      {resized, "abc"},
      {extended, std::string_view("ab\0\0", 4)},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(std::string_view(row.built), row.expected) << "expected " << row.expected;
    EXPECT_TRUE(row.built == row.expected) << "expected " << row.expected;
    EXPECT_FALSE(row.built == ByteString(row.expected) + "!") << "expected " << row.expected;
  }
}

}  // namespace
