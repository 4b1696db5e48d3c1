/*
 * Converts text between code pages with one iconv call into a buffer sized up front.
 */
#include "tests/support/Recode.h"

#include <iconv.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

std::optional<std::string> Recode(std::string_view text, const char* from, const char* to) {
  const iconv_t descriptor = iconv_open(to, from);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // iconv wants a pointer to non-const input, hence the copy.
  std::string in(text);
  // No code page in use here needs more than four bytes a character.
  std::string out(4 * in.size(), '\0');
  char* inPointer = in.data();
  char* outPointer = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(descriptor, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(descriptor);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  // iconv lowers `outLeft` by what it wrote: 2 bytes in reserve 8, and a 3-byte result leaves 5,
  // so the text is cut to 3.
  out.resize(out.size() - outLeft);
  return out;
}

std::string Cp866(std::string_view utf8) {
  return Recode(utf8, "UTF-8", "CP866").value_or("unconvertible text");
}

}  // namespace testing_support
