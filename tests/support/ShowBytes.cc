/*
 * Turns raw bytes and I/O errors into readable text for test failures.
 */
#include "tests/support/ShowBytes.h"

#include <ostream>
#include <string>
#include <string_view>

namespace testing_support {

std::string ShowBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside the digits.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') {
      text += c;
    } else {
      text += "\\x";
      text += kDigits[b >> 4];
      text += kDigits[b & 0xF];
    }
  }
  return text + "\"";
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // The blank goes before each pair but the first, so none trails: "0A FF".
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

}  // namespace testing_support

namespace runtime {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of IoError.
void PrintTo(IoError error, std::ostream* out) {
  *out << (error.IsSystem() ? "system error " : "code ") << error.Code();
}

}  // namespace runtime
