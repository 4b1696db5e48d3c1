// The line builder on its own: appends of any sizes, across its pieces,
// come back as one line, byte for byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/LineBuilder.h"

namespace {

constexpr std::size_t kPiece = runtime::LineBuilder::kPieceSize;

// Bytes that differ from their neighbours, so that a lost or doubled run shows.
std::string Pattern(std::size_t size, std::size_t offset) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((offset + i) * 7 % 251);
  return bytes;
}

std::string ShowSizes(const std::vector<std::size_t>& sizes) {
  std::string text = "appends of";
  for (const std::size_t size : sizes) text += " " + std::to_string(size);
  return text;
}

TEST(LineBuilder, AppendsComeBackAsOneLine) {
  const std::vector<std::vector<std::size_t>> rows = {
      {},
      {0},
      {1},
      {128, 128, 5},
      {kPiece},
      {kPiece, 0},
      {kPiece, 1},
      {1, kPiece},
      {kPiece - 1, 1, 1},
      {kPiece + 1},
      {kPiece - 3, 2 * kPiece + 7, 128},
      {3 * kPiece},
  };
  for (const std::vector<std::size_t>& sizes : rows) {
    runtime::LineBuilder builder;
    std::string expected;
    for (const std::size_t size : sizes) {
      const std::string part = Pattern(size, expected.size());
      builder.Append(part.data(), part.size());
      expected += part;
    }
    std::string line = "left from before";
    builder.MoveTo(line);
    ASSERT_EQ(line.size(), expected.size()) << ShowSizes(sizes);
    EXPECT_TRUE(line == expected) << ShowSizes(sizes);
  }
}

}  // namespace
