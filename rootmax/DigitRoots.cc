#include "rootmax/DigitRoots.h"

#include <cstddef>
#include <cstdint>

#include "shared/UTypes.h"

namespace rootmax {

std::int32_t DigitRoot(std::int32_t n) {
  while (n > 10) {
    std::int32_t s = 0;
    while (n > 0) {
      s += n % 10;
      n /= 10;
    }
    n = s;
  }
  return n;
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
