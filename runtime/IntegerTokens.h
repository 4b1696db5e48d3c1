#pragma once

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

// ParseInteger for the common token in one step: a decimal token of 1 to 15
// bytes at `token`, an optional sign and digits; false for any other token,
// which ParseInteger then judges. The 16 bytes that end with the token must
// be readable.
inline bool ParseShortDecimal(const char* token, std::size_t length, std::int32_t& value) {
  const bool negative = token[0] == '-';
  const std::size_t sign = negative || token[0] == '+' ? 1 : 0;
  std::uint64_t magnitude = 0;
  if (length == sign ||
      !byte_scan::DecimalValue(token + length - byte_scan::kWidth, length - sign, magnitude) ||
      magnitude > DecimalLimit(negative)) {
    return false;
  }
  value = static_cast<std::int32_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

}  // namespace runtime
