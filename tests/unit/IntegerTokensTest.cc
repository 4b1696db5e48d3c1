// The token rules on their own: which bytes make an integer and its value,
// without a stream around them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/IntegerTokens.h"
#include "tests/support/ShowBytes.h"

namespace {

using testing_support::ShowBytes;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct TokenRow {
  std::string token;
  bool valid;
  std::int32_t value;
};

const TokenRow kTokenRows[] = {
    // Decimal: an optional sign and digits, within 32 bits.
    {"0", true, 0},
    {"7", true, 7},
    {"+19", true, 19},
    {"-5", true, -5},
    {"-0", true, 0},
    {"2147483647", true, kMax},
    {"-2147483648", true, kMin},
    {"+2147483647", true, kMax},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"99999999999", false, 0},
    {"123456789012345", false, 0},
    {"000000000000019", true, 19},
    {"-00000000000019", true, -19},
    {"000000000000000000000000000019", true, 19},
    {"-00000000000000002147483648", true, kMin},
    {"12345678", true, 12345678},
    {"123456789", true, 123456789},
    // Hexadecimal: a prefix and at most eight significant digits, a 32-bit
    // pattern that the sign negates.
    {"$13", true, 19},
    {"x13", true, 19},
    {"X13", true, 19},
    {"0x13", true, 19},
    {"0X1f", true, 31},
    {"$aBc", true, 2748},
    {"$FFFFFFFF", true, -1},
    {"$7FFFFFFF", true, kMax},
    {"$80000000", true, kMin},
    {"-$1", true, -1},
    {"+$10", true, 16},
    {"-$80000000", true, kMin},
    {"-0x7FFFFFFF", true, -kMax},
    {"$000000001", true, 1},
    {"$0000000000000000FFFFFFFF", true, -1},
    {"$FFFFFFFFF", false, 0},
    {"$100000000", false, 0},
    // No value at all, or bytes that belong to none.
    {"", false, 0},
    {"+", false, 0},
    {"-", false, 0},
    {"$", false, 0},
    {"0x", false, 0},
    {"-$", false, 0},
    {"+-1", false, 0},
    {"--1", false, 0},
    {"1a", false, 0},
    {"12x", false, 0},
    {"0x-1", false, 0},
    {"$g", false, 0},
    {"$$1", false, 0},
    {"00x1", false, 0},
    {"1.5", false, 0},
    {"1e3", false, 0},
    {"\xFF", false, 0},
    {"1234567\xB0", false, 0},
};

TEST(ParseInteger, Table) {
  for (const TokenRow& row : kTokenRows) {
    std::int32_t value = 12345;
    EXPECT_EQ(runtime::ParseInteger(row.token, value), row.valid) << ShowBytes(row.token);
    if (row.valid) {
      EXPECT_EQ(value, row.value) << ShowBytes(row.token);
    }
  }
}

// Whether `token` is an optional sign and one or more decimal digits.
bool IsSignAndDigits(const std::string& token) {
  const std::size_t first = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
  if (token.size() == first) return false;
  for (std::size_t i = first; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
  }
  return true;
}

// The block path finds the token from the byte after it: it agrees with
// ParseInteger on every decimal token of up to 14 digits after a separator,
// and refuses every other token, a longer one included, whatever stands
// before the separator.
TEST(ParseShortDecimalBefore, AgreesWithParseIntegerOnTokensUpToFifteenBytes) {
  for (const TokenRow& row : kTokenRows) {
    if (row.token.empty()) continue;
    for (const char separator : {' ', '\r', '\x1A', '\0'}) {
      for (const char before : {'9', '-', '\xFF', ' '}) {
        std::string bytes(32, before);
        bytes += separator;
        bytes += row.token;
        std::int32_t value = 12345;
        const bool taken = runtime::ParseShortDecimalBefore(bytes.data() + bytes.size(), value);
        const std::string where = ShowBytes(bytes.substr(bytes.size() - row.token.size() - 2));
        const std::size_t digits =
            row.token.find_first_not_of("+-") == 0 ? row.token.size() : row.token.size() - 1;
        EXPECT_EQ(taken, row.valid && IsSignAndDigits(row.token) && digits <= 14) << where;
        if (taken) {
          EXPECT_EQ(value, row.value) << where;
        }
      }
    }
  }
}

// A token that fills the 16 bytes is refused without a look before them.
TEST(ParseShortDecimalBefore, ReadsNothingBeforeItsSixteenBytes) {
  for (const std::string token :
       {"-000000000000005", "0000000000000005", "+000000000000005", "+123456789012345"}) {
    const std::vector<char> bytes(token.begin(), token.end());
    std::int32_t value = 12345;
    EXPECT_FALSE(runtime::ParseShortDecimalBefore(bytes.data() + bytes.size(), value))
        << ShowBytes(token);
  }
}

}  // namespace
