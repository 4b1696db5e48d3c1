#pragma once

#include <cstdint>

#include "shared/UTypes.h"

namespace rootmax {

// `n` reduced by repeated decimal digit sums until it is 10 or less.
std::int32_t DigitRoot(std::int32_t n);

// Finds the largest digit root in `a`, how often the running maximum rose
// (modulo 256) and the low 16 bits of the first element that reached it; an
// empty array gives 0, 0 and 0.
void FindMaxRoot(const TDar& a, std::int32_t& maxRoot, std::uint8_t& raises,
                 std::uint16_t& element);

}  // namespace rootmax
