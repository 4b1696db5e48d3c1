#include "tests/support/ReferenceMask.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

std::string ReferenceMask(std::string_view typed) {
  auto byteAt = [&](std::size_t index) {
    return static_cast<int>(static_cast<unsigned char>(typed[index]));
  };
  // The scan's "previous word" begins at the first byte even when that is a
  // blank; later starts are a non-blank right after a blank.
  std::vector<std::size_t> starts;
  if (!typed.empty()) starts.push_back(0);
  for (std::size_t index = 1; index < typed.size(); ++index) {
    if (byteAt(index - 1) == ' ' && byteAt(index) != ' ') starts.push_back(index);
  }
  std::string masked(typed);
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    const int p = byteAt(starts[k]);
    const int c = byteAt(starts[k + 1]);
    const bool qualifies = (c >= 0x80 && c <= 0x9F && p == c + 31) ||
                           (p >= 0x80 && p <= 0x9F && c == p + 33) || c == p + 1 ||
                           (c == 0xE0 && p == 0xAF);
    if (!qualifies) continue;
    // The blank right before the next word stays.
    for (std::size_t index = starts[k]; index + 1 < starts[k + 1]; ++index) masked[index] = '*';
  }
  return masked;
}

}  // namespace testing_support
