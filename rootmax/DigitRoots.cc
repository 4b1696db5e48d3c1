#include "rootmax/DigitRoots.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "shared/UTypes.h"

namespace rootmax {
namespace {

// The digit sums of 0 to 9999, so that a 32-bit value takes three look-ups
// in place of a division per digit.
constexpr std::size_t kQuadCount = 10000;
using QuadSums = std::array<std::uint8_t, kQuadCount>;

constexpr QuadSums MakeQuadSums() {
  QuadSums sums{};
  for (std::size_t n = 0; n < kQuadCount; ++n) {
    sums[n] = static_cast<std::uint8_t>(n % 10 + n / 10 % 10 + n / 100 % 10 + n / 1000);
  }
  return sums;
}

constexpr QuadSums kQuadSums = MakeQuadSums();

// The digit sum of a positive 32-bit value is at most 1 + 9 * 9 = 82.
constexpr std::size_t kLargestSum = 82;

// The reduction of each first digit sum 0 to 82, by the rule itself: once
// the sum is 10 or less it is the result.
constexpr std::array<std::uint8_t, kLargestSum + 1> MakeRootsOfSums() {
  std::array<std::uint8_t, kLargestSum + 1> roots{};
  for (std::size_t s = 0; s <= kLargestSum; ++s) {
    std::size_t n = s;
    while (n > 10) n = n % 10 + n / 10;
    roots[s] = static_cast<std::uint8_t>(n);
  }
  return roots;
}

constexpr auto kRootsOfSums = MakeRootsOfSums();

}  // namespace

std::int32_t DigitRoot(std::int32_t n) {
  if (n <= 10) return n;
  const auto value = static_cast<std::uint32_t>(n);
  const std::size_t sum = std::size_t{kQuadSums[value % 10000]} + kQuadSums[value / 10000 % 10000] +
                          kQuadSums[value / 100000000];
  return kRootsOfSums[sum];
}

void FindMaxRoot(const TDar& a, std::int32_t& maxRoot, std::uint8_t& raises,
                 std::uint16_t& element) {
  maxRoot = 0;
  raises = 0;
  element = 0;
  if (a.empty()) return;
  maxRoot = DigitRoot(a[0]);
  element = static_cast<std::uint16_t>(a[0]);
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::int32_t r = DigitRoot(a[i]);
    if (r > maxRoot) {
      element = static_cast<std::uint16_t>(a[i]);
      maxRoot = r;
      ++raises;
    }
  }
}

}  // namespace rootmax
