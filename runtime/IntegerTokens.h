#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/ByteScan.h"

namespace runtime {

// The longest integer token; the rest of a longer one starts the next token.
inline constexpr std::size_t kMaxTokenLength = 32;
// The byte that ends the input, wherever it stands.
inline constexpr char kEndOfInput = '\x1A';
// Every byte up to the blank separates integer tokens.
inline constexpr int kHighestSeparator = 0x20;

// The largest magnitude a decimal token of that sign may have in 32 bits.
inline constexpr std::uint64_t DecimalLimit(bool negative) {
  return negative ? 2147483648u : 2147483647u;
}

// The value of an integer token: an optional sign, then decimal digits, or a
// hexadecimal prefix ("$", "x", "X", "0x", "0X") and at most eight
// significant hexadecimal digits, a 32-bit pattern that the sign negates.
// False for any other token and for a decimal value outside 32 bits.
bool ParseInteger(std::string_view token, std::int32_t& value);

// For each byte, 1 for "+", 3 for "-" (a sign, and a minus), 0 for the rest.
inline constexpr auto kSignClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  classes['+'] = 1;
  classes['-'] = 3;
  return classes;
}();

// ParseInteger in one step for the token that ends at `end`, a separator or a
// 0x1A, and starts after the separator before it: false unless that token
// is decimal, an optional sign and 1 to 14 digits, and in range, which
// ParseInteger then judges. Only the 16 bytes before `end` are read.
inline bool ParseShortDecimalBefore(const char* end, std::int32_t& value) {
  const char* const window = end - byte_scan::kWidth;
  // The byte before the digits; at most 14 digits, so that it, and a sign's
  // separator before it, lie in the window; a token with more goes the
  // general way.
  const std::size_t before = byte_scan::LastNonDigit(window);
  if (before == byte_scan::kWidth - 1) return false;
  const auto byteAt = [window](std::size_t lane) {
    return static_cast<unsigned char>(window[lane]);
  };
  // The sign is looked up and worked into the arithmetic, with no branch
  // for mixed signs to mispredict.
  const std::uint32_t signClass = kSignClasses[byteAt(before)];
  const std::uint64_t minus = signClass >> 1;
  // The token starts after a separator.
  if (byteAt(before - (signClass & 1)) > kHighestSeparator) return false;
  const std::uint64_t magnitude = byte_scan::DigitsValue(window, byte_scan::kWidth - 1 - before);
  if (magnitude > DecimalLimit(false) + minus) return false;
  value = static_cast<std::int32_t>((magnitude ^ (0 - minus)) + minus);
  return true;
}

}  // namespace runtime
