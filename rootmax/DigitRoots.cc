#include "rootmax/DigitRoots.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "shared/UTypes.h"

namespace rootmax {
namespace {

// A digit sum keeps its number's remainder modulo 9, and the reduction of a
// value above 10 ends in 1 to 10: 9 for a multiple of 9, the remainder for 2
// to 8, and for a remainder of 1 it ends in 10 unless the first digit sum is
// 1 already (a power of ten), since each first sum from 19, 28, ... to 82
// sums to 10. So no digit is summed at all.
constexpr std::array<std::int32_t, 9> kRootOfRemainder = {9, 10, 2, 3, 4, 5, 6, 7, 8};

// For each bit width, the power of ten of that width, or 0; no two powers of
// ten have the same width.
constexpr std::array<std::uint32_t, 33> MakePowersOfTen() {
  std::array<std::uint32_t, 33> powers{};
  for (std::uint64_t power = 1; power <= 0xFFFFFFFFu; power *= 10) {
    powers[static_cast<std::size_t>(std::bit_width(power))] = static_cast<std::uint32_t>(power);
  }
  return powers;
}

constexpr auto kPowerOfTenOfWidth = MakePowersOfTen();

// The largest value that DigitRoot returns.
constexpr std::int32_t kLargestRoot = 10;
// FindMaxRoot looks at the elements this many at a time.
constexpr std::size_t kRunLength = 8;

}  // namespace

std::int32_t DigitRoot(std::int32_t n) {
  if (n <= 10) return n;
  const auto value = static_cast<std::uint32_t>(n);
  const std::int32_t root = kRootOfRemainder[value % 9];
  return value == kPowerOfTenOfWidth[static_cast<std::size_t>(std::bit_width(value))] ? 1 : root;
}

void FindMaxRoot(const TDar& a, std::int32_t& maxRoot, std::uint8_t& raises,
                 std::uint16_t& element) {
  maxRoot = 0;
  raises = 0;
  element = 0;
  if (a.empty()) return;
  // Kept apart from the outputs, which the compiler must assume the array
  // may overlap.
  std::int32_t largest = DigitRoot(a[0]);
  std::uint8_t rises = 0;
  auto reached = static_cast<std::uint16_t>(a[0]);
  const auto consider = [&](std::int32_t value) {
    const std::int32_t r = DigitRoot(value);
    if (r > largest) {
      reached = static_cast<std::uint16_t>(value);
      largest = r;
      ++rises;
    }
  };
  // No digit root is above 10, so once the largest is 10 no later element
  // can raise it. Below that, no root is above its element either: a run of
  // elements none of which is above the largest raises nothing, and is
  // passed over with one comparison of each and a single branch.
  std::size_t i = 1;
  for (; a.size() - i >= kRunLength && largest < kLargestRoot; i += kRunLength) {
    bool above = false;
    for (std::size_t k = 0; k < kRunLength; ++k) above |= a[i + k] > largest;
    if (!above) continue;
    for (std::size_t k = 0; k < kRunLength; ++k) consider(a[i + k]);
  }
  for (; i < a.size() && largest < kLargestRoot; ++i) consider(a[i]);
  maxRoot = largest;
  raises = rises;
  element = reached;
}

}  // namespace rootmax
