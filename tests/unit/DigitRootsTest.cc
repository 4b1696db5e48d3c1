#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rootmax/DigitRoots.h"
#include "shared/UTypes.h"

namespace {

using rootmax::DigitRoot;
using rootmax::FindMaxRoot;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(DigitRoot, Table) {
  struct Row {
    std::int32_t n;
    std::int32_t expected;
  };
  const Row rows[] = {
      {kMin, kMin},    {-1000000, -1000000},
      {-19, -19},      {-1, -1},
      {0, 0},          {1, 1},
      {9, 9},          {10, 10},
      {11, 2},         {12, 3},
      {18, 9},         {19, 10},
      {20, 2},         {28, 10},
      {37, 10},        {46, 10},
      {55, 10},        {64, 10},
      {73, 10},        {82, 10},
      {91, 10},        {99, 9},
      {100, 1},        {109, 10},
      {199, 10},       {1000000, 1},
      {999999999, 9},  {kMax, 10},
      {70000, 7},      {1999999999, 10},
      {2000000000, 2},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DigitRoot(row.n), row.expected) << "n = " << row.n;
  }
}

TEST(DigitRoot, NeverAboveTenForPositives) {
  // The reduction ends at 10 or less, and only 10 itself stops at 10 from 10.
  for (std::int32_t n = 1; n <= 200000; ++n) {
    const std::int32_t root = DigitRoot(n);
    ASSERT_GE(root, 1) << "n = " << n;
    ASSERT_LE(root, 10) << "n = " << n;
    // The digit sum keeps n modulo 9, so the root does too.
    ASSERT_EQ(root % 9, n % 9) << "n = " << n;
  }
}

// The reduction worked out as the rule says, a division per digit.
std::int32_t RepeatedDigitSums(std::int32_t n) {
  while (n > 10) {
    std::int32_t sum = 0;
    for (std::int32_t rest = n; rest > 0; rest /= 10) sum += rest % 10;
    n = sum;
  }
  return n;
}

TEST(DigitRoot, AgreesWithRepeatedDigitSums) {
  // Every power of ten and its neighbours, every run of nines, and the
  // edges of four-digit groups, then random values over the whole range.
  std::vector<std::int32_t> values = {kMax, kMax - 1, 1999999999, 1000000000 - 1};
  for (std::int64_t power = 1; power <= kMax; power *= 10) {
    for (std::int64_t near = power - 2; near <= power + 2; ++near) {
      if (near <= kMax) values.push_back(static_cast<std::int32_t>(near));
    }
    if (power * 10 - 1 <= kMax) values.push_back(static_cast<std::int32_t>(power * 10 - 1));
  }
  for (std::int32_t high = 0; high <= 21; ++high) {
    if (high < 21) values.push_back(high * 100000000 + 99999999);
    values.push_back(high * 100000000 + 10000);
  }
  std::mt19937 random(2147483647);
  std::uniform_int_distribution<std::int32_t> any(kMin, kMax);
  for (int n = 0; n < 1000000; ++n) values.push_back(any(random));
  for (const std::int32_t n : values) {
    ASSERT_EQ(DigitRoot(n), RepeatedDigitSums(n)) << "n = " << n;
  }
}

std::string Show(const TDar& a) {
  std::ostringstream text;
  text << '[';
  for (std::size_t i = 0; i < a.size(); ++i) text << (i == 0 ? "" : ",") << a[i];
  text << ']';
  return text.str();
}

TEST(FindMaxRoot, Table) {
  TDar rising;
  for (std::int32_t v = -1000; v <= -700; ++v) rising.push_back(v);
  TDar rising256;
  for (std::int32_t v = -1000; v <= -744; ++v) rising256.push_back(v);
  struct Row {
    TDar a;
    std::int32_t maxRoot;
    std::uint8_t raises;
    std::uint16_t element;
  };
  const Row rows[] = {
      {{19, 28, 5}, 10, 0, 19},
      {{5, 3, 7, 7, 9}, 9, 2, 9},
      {{12, 21, 30}, 3, 0, 12},
      {{-5, -3}, -3, 1, 65533},
      {{70000, 1}, 7, 0, 4464},
      {{42}, 6, 0, 42},
      {{-1}, -1, 0, 65535},
      {{kMin}, kMin, 0, 0},
      {{65536 + 19}, 8, 0, 19},
      {{}, 0, 0, 0},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 9, 10},
      {{10, 9, 8, 7}, 10, 0, 10},
      {{3, 12, 21, 4}, 4, 1, 4},
      // Equal maxima keep the earliest element.
      {{5, 19, 28, 91}, 10, 1, 19},
      {{kMin, -1, 0}, 0, 2, 0},
      // The running maximum rises once per element: 300 rises wrap to 44.
      {rising, -700, 44, static_cast<std::uint16_t>(65536 - 700)},
      // Exactly 256 rises wrap to 0.
      {rising256, -744, 0, static_cast<std::uint16_t>(65536 - 744)},
  };
  for (const Row& row : rows) {
    // Garbage in the outputs shows that every one of them is written.
    std::int32_t maxRoot = 12345;
    std::uint8_t raises = 77;
    std::uint16_t element = 4321;
    const TDar copy = row.a;
    FindMaxRoot(row.a, maxRoot, raises, element);
    const std::string input =
        row.a.size() > 20 ? std::to_string(row.a.size()) + " rising negatives" : Show(row.a);
    EXPECT_EQ(maxRoot, row.maxRoot) << "a = " << input;
    EXPECT_EQ(static_cast<int>(raises), static_cast<int>(row.raises)) << "a = " << input;
    EXPECT_EQ(element, row.element) << "a = " << input;
    EXPECT_EQ(row.a, copy) << "a = " << input;
  }
}

// The plain scan of every element, by the rules.
struct Search {
  std::int32_t maxRoot = 0;
  std::uint8_t raises = 0;
  std::uint16_t element = 0;
};

Search PlainScan(const TDar& a) {
  Search found;
  if (a.empty()) return found;
  found.maxRoot = RepeatedDigitSums(a[0]);
  found.element = static_cast<std::uint16_t>(a[0]);
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::int32_t r = RepeatedDigitSums(a[i]);
    if (r > found.maxRoot) {
      found = {r, static_cast<std::uint8_t>(found.raises + 1), static_cast<std::uint16_t>(a[i])};
    }
  }
  return found;
}

// The search passes over runs of elements that cannot raise the maximum: on
// arrays of every length up to 40, mostly of small values whose roots rise
// at any place in a run, some rising or falling throughout, against the
// plain scan.
TEST(FindMaxRoot, AgreesWithThePlainScan) {
  std::mt19937 random(65535);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<std::int32_t> small(-30, 30);
  std::uniform_int_distribution<std::int32_t> any(kMin, kMax);
  for (int round = 0; round < 4000; ++round) {
    const auto length = static_cast<std::size_t>(round % 41);
    TDar a(length);
    const int shape = round / 41 % 4;
    for (std::size_t i = 0; i < length; ++i) {
      const auto place = static_cast<std::int32_t>(i);
      if (shape == 0) {
        a[i] = kind(random) == 0 ? any(random) : small(random);
      } else if (shape == 1) {
        a[i] = place - 40;  // rises at every element
      } else if (shape == 2) {
        a[i] = -place;  // never rises
      } else {
        a[i] = kind(random) == 0 ? small(random) : -100 - place;
      }
    }
    Search got;
    FindMaxRoot(a, got.maxRoot, got.raises, got.element);
    const Search expected = PlainScan(a);
    EXPECT_EQ(got.maxRoot, expected.maxRoot) << "a = " << Show(a);
    EXPECT_EQ(static_cast<int>(got.raises), static_cast<int>(expected.raises)) << "a = " << Show(a);
    EXPECT_EQ(got.element, expected.element) << "a = " << Show(a);
  }
}

}  // namespace
