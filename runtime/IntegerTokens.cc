#include "runtime/IntegerTokens.h"

#include <cstdint>
#include <string_view>

#include "runtime/ByteScan.h"

namespace runtime {
namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Strips the hexadecimal prefix "$", "x", "X", "0x" or "0X", if there is one.
bool StripHexPrefix(std::string_view& digits) {
  if (!digits.empty() && (digits[0] == '$' || digits[0] == 'x' || digits[0] == 'X')) {
    digits.remove_prefix(1);
    return true;
  }
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    return true;
  }
  return false;
}

bool ParseHex(std::string_view digits, bool negative, std::int32_t& value) {
  if (digits.empty()) return false;
  std::uint32_t pattern = 0;
  int significant = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return false;
    if (pattern != 0 || digit != 0) ++significant;
    if (significant > 8) return false;
    pattern = pattern << 4 | static_cast<std::uint32_t>(digit);
  }
  // The digits are a 32-bit two's-complement pattern; the sign negates it.
  value = static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  return true;
}

// Decimal digits eight at a time, then one by one. The magnitude never
// shrinks as digits are added, so it is checked against the limit as it goes.
bool ParseDecimal(std::string_view digits, bool negative, std::int32_t& value) {
  if (digits.empty()) return false;
  const std::uint64_t limit = DecimalLimit(negative);
  std::uint64_t magnitude = 0;
  const char* at = digits.data();
  const char* const end = at + digits.size();
  for (; end - at >= 8; at += 8) {
    const std::uint64_t word = byte_scan::LoadEight(at);
    if (!byte_scan::AreEightDigits(word)) return false;
    magnitude = magnitude * 100000000 + byte_scan::EightDigitsValue(word);
    if (magnitude > limit) return false;
  }
  for (; at != end; ++at) {
    if (!IsDecimalDigit(*at)) return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(*at - '0');
    if (magnitude > limit) return false;
  }
  value = static_cast<std::int32_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

}  // namespace

bool ParseInteger(std::string_view token, std::int32_t& value) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  if (StripHexPrefix(token)) return ParseHex(token, negative, value);
  return ParseDecimal(token, negative, value);
}

}  // namespace runtime
