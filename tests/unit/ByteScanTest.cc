#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "runtime/ByteScan.h"
#include "tests/support/ShowBytes.h"

namespace {

using testing_support::ShowBytes;

// Lane by lane against the plain meaning of each operation, on pairs of
// bytes that cover every value in each lane.
TEST(ByteScan, LanesAgreeWithTheirMeaning) {
  std::mt19937 random(16);
  std::uniform_int_distribution<int> anyByte(0, 255);
  for (int round = 0; round < 4096; ++round) {
    std::uint8_t a[byte_scan::kWidth];
    std::uint8_t b[byte_scan::kWidth];
    for (std::size_t k = 0; k < byte_scan::kWidth; ++k) {
      a[k] = static_cast<std::uint8_t>(round < 256 ? round : anyByte(random));
      const int spread = (round + 16 * static_cast<int>(k)) % 256;
      b[k] = static_cast<std::uint8_t>(round < 256 ? spread : anyByte(random));
      // Equal lanes too, which random pairs seldom give.
      if (round % 3 == 0 && k % 2 == 0) b[k] = a[k];
    }
    const byte_scan::Bytes16 x = byte_scan::Load(a);
    const byte_scan::Bytes16 y = byte_scan::Load(b);
    const unsigned equal = byte_scan::Bits(byte_scan::Equal(x, y));
    const unsigned atMost = byte_scan::Bits(byte_scan::AtMost(x, y));
    const unsigned either = byte_scan::Bits(byte_scan::Or(x, y));
    const unsigned high = byte_scan::Bits(x);
    const unsigned splat = byte_scan::Bits(byte_scan::Equal(x, byte_scan::Splat(a[0])));
    // Whole lanes, not just their high bits, compared with the plain results.
    std::uint8_t both[byte_scan::kWidth];
    std::uint8_t firstOnly[byte_scan::kWidth];
    std::uint8_t sum[byte_scan::kWidth];
    std::uint8_t least[byte_scan::kWidth];
    for (std::size_t k = 0; k < byte_scan::kWidth; ++k) {
      both[k] = static_cast<std::uint8_t>(a[k] & b[k]);
      firstOnly[k] = static_cast<std::uint8_t>(a[k] & ~b[k]);
      sum[k] = static_cast<std::uint8_t>(a[k] + b[k]);
      least[k] = a[k] < b[k] ? a[k] : b[k];
    }
    const auto sameLanes = [](byte_scan::Bytes16 got, const std::uint8_t* expected) {
      return byte_scan::Bits(byte_scan::Equal(got, byte_scan::Load(expected)));
    };
    EXPECT_EQ(sameLanes(byte_scan::And(x, y), both), 0xFFFFu) << "And, round " << round;
    EXPECT_EQ(sameLanes(byte_scan::AndNot(x, y), firstOnly), 0xFFFFu) << "AndNot, round " << round;
    EXPECT_EQ(sameLanes(byte_scan::Add(x, y), sum), 0xFFFFu) << "Add, round " << round;
    EXPECT_EQ(sameLanes(byte_scan::Min(x, y), least), 0xFFFFu) << "Min, round " << round;
    for (unsigned k = 0; k < byte_scan::kWidth; ++k) {
      const std::string lane =
          "lane " + std::to_string(k) + " of " + std::to_string(a[k]) + ", " + std::to_string(b[k]);
      EXPECT_EQ(equal >> k & 1, a[k] == b[k] ? 1u : 0u) << lane;
      EXPECT_EQ(atMost >> k & 1, a[k] <= b[k] ? 1u : 0u) << lane;
      EXPECT_EQ(either >> k & 1, static_cast<unsigned>((a[k] | b[k]) >> 7)) << lane;
      EXPECT_EQ(high >> k & 1, static_cast<unsigned>(a[k] >> 7)) << lane;
      EXPECT_EQ(splat >> k & 1, a[k] == a[0] ? 1u : 0u) << lane;
    }
    EXPECT_EQ(equal >> 16, 0u);
  }
}

TEST(ByteScan, EqualBits64MarksEveryMatch) {
  std::mt19937 random(64);
  std::uniform_int_distribution<int> fewBytes(0, 3);
  for (int round = 0; round < 1000; ++round) {
    unsigned char block[64];
    std::uint64_t expected = 0;
    for (unsigned k = 0; k < 64; ++k) {
      block[k] = static_cast<unsigned char>(" a\xA0\x20"[fewBytes(random)]);
      if (block[k] == ' ') expected |= std::uint64_t{1} << k;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(block), sizeof block);
    EXPECT_EQ(byte_scan::EqualBits64(block, ' '), expected) << "block " << ShowBytes(bytes);
  }
}

// One byte at every place of 128 others, each side of the bound and on it;
// the others are the highest byte or the lowest one above the bound.
TEST(ByteScan, AllAboveSeesEveryByteOfTheBlock) {
  struct Row {
    std::uint8_t byte;
    std::uint8_t bound;
    bool allAbove;
  };
  const Row rows[] = {
      {0x1A, 0x1A, false}, {0x1B, 0x1A, true},  {0x00, 0x1A, false}, {'\n', 0x1A, false},
      {0xFF, 0x1A, true},  {0x80, 0x1A, true},  {0x80, 0x7F, true},  {0x7F, 0x7F, false},
      {0xFF, 0xFE, true},  {0x00, 0x00, false}, {0x01, 0x00, true},
  };
  constexpr std::size_t kSize = 128;
  for (const Row& row : rows) {
    for (const std::uint8_t other :
         {std::uint8_t{0xFF}, static_cast<std::uint8_t>(row.bound + 1)}) {
      for (std::size_t place = 0; place < kSize; ++place) {
        std::array<std::uint8_t, kSize> block;
        block.fill(other);
        block[place] = row.byte;
        EXPECT_EQ(byte_scan::AllAbove<kSize>(block.data(), row.bound), row.allAbove)
            << "byte " << int{row.byte} << " at " << place << " among " << int{other} << ", bound "
            << int{row.bound};
      }
    }
  }
}

// Every range from 0 to 40 bytes, with the match at every place or nowhere,
// and with no bytes or 16 readable before the range.
TEST(ByteScan, FindFirstAtEveryPlaceOfEveryRange) {
  const auto isX = [](byte_scan::Bytes16 bytes) {
    return byte_scan::Bits(byte_scan::Equal(bytes, byte_scan::Splat('x')));
  };
  for (std::size_t before : {std::size_t{0}, std::size_t{16}}) {
    for (std::size_t size = 0; size <= 40; ++size) {
      for (std::size_t match = 0; match <= size; ++match) {
        // An 'x' just outside the range on both sides must not be found.
        std::string bytes(1 + before + size + 1, '.');
        bytes.front() = 'x';
        bytes.back() = 'x';
        if (match < size) bytes[1 + before + match] = 'x';
        if (match + 1 < size) bytes[2 + before + match] = 'x';
        const char* const readable = bytes.data() + 1;
        const char* const begin = readable + before;
        const char* const found = byte_scan::FindFirst(readable, begin, begin + size, isX);
        EXPECT_EQ(found - begin, static_cast<std::ptrdiff_t>(match))
            << "bytes " << bytes << ", range " << before << " + " << size;
      }
    }
  }
}

// Every length of digits at the end of the 16 bytes, with anything before
// them, against the value worked out digit by digit.
TEST(ByteScan, DigitsValueOfTheLastDigits) {
  std::mt19937 random(10);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<int> anyDigit('0', '9');
  for (int round = 0; round < 200; ++round) {
    for (std::size_t count = 1; count <= byte_scan::kWidth; ++count) {
      unsigned char bytes[byte_scan::kWidth];
      std::uint64_t expected = 0;
      for (std::size_t k = 0; k < byte_scan::kWidth; ++k) {
        const bool digit = k >= byte_scan::kWidth - count;
        bytes[k] = static_cast<unsigned char>(digit ? anyDigit(random) : anyByte(random));
        if (digit) expected = expected * 10 + (bytes[k] - '0');
      }
      const std::string_view shown(reinterpret_cast<const char*>(bytes), sizeof bytes);
      EXPECT_EQ(byte_scan::DigitsValue(bytes, count), expected)
          << "last " << count << " of " << ShowBytes(shown);
    }
  }
}

// Each byte lands in its own 16-bit value, the lowest first, plus the
// offset, which may carry past a byte; the value after the eight is kept.
TEST(ByteScan, StoreWidenedPutsEachByteInItsOwnValue) {
  struct Row {
    std::uint64_t bytes;
    std::uint16_t offset;
    std::array<std::uint16_t, 8> expected;
  };
  const Row rows[] = {
      {0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0x0706050403020100U, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
      {0x0706050403020100U, 4090, {4090, 4091, 4092, 4093, 4094, 4095, 4096, 4097}},
      {0xFF000000000000FFU, 1, {0x100, 1, 1, 1, 1, 1, 1, 0x100}},
      {0x8001FF7F20E0AF0DU,
       0x1F00,
       {0x1F0D, 0x1FAF, 0x1FE0, 0x1F20, 0x1F7F, 0x1FFF, 0x1F01, 0x1F80}},
  };
  for (const Row& row : rows) {
    std::array<std::uint16_t, 9> got{};
    got[8] = 0xBEEF;
    byte_scan::StoreWidened(got.data(), row.bytes, row.offset);
    for (std::size_t k = 0; k < 8; ++k) {
      EXPECT_EQ(got[k], row.expected[k])
          << "value " << k << " of " << std::hex << row.bytes << " + " << row.offset;
    }
    EXPECT_EQ(got[8], 0xBEEF) << "past the eight of " << std::hex << row.bytes;
  }
}

// The path the build chose, against the one its configuration asked for:
// the fallback when forced, else the vector unit of the target.
TEST(ByteScan, CompiledPathIsTheConfiguredOne) {
  EXPECT_STREQ(byte_scan::kPath, EXPECTED_BYTE_SCAN_PATH);
  std::printf("byte scans: %s\n", byte_scan::kPath);
}

}  // namespace
