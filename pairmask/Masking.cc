#include "pairmask/Masking.h"

#include <cstddef>

#include "shared/UTypes.h"

namespace pairmask {
namespace {

constexpr char kBlank = ' ';
constexpr char kMask = '*';

// Whether a word starting with byte `c` follows one starting with byte `p` in
// the alphabet. The sums are full integers, so a sum past 255 matches nothing.
bool IsNeighbourPair(int p, int c) {
  const bool upperAfterLower = c >= 0x80 && c <= 0x9F && p == c + 31;
  const bool lowerAfterUpper = p >= 0x80 && p <= 0x9F && c == p + 33;
  const bool nextCode = c == p + 1;
  // п and р stand apart in CP866.
  const bool peBeforeEr = c == 0xE0 && p == 0xAF;
  return upperAfterLower || lowerAfterUpper || nextCode || peBeforeEr;
}

}  // namespace

void MaskPairs(ByteString& Sentence) {
  const std::size_t length = Sentence.size();
  std::size_t prev = 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (Sentence[i - 1] != kBlank || Sentence[i] == kBlank) continue;
    // A word starts at i; the previous one started at prev. Masking only
    // reaches bytes before i, so both first bytes are compared as typed.
    const int p = static_cast<unsigned char>(Sentence[prev]);
    const int c = static_cast<unsigned char>(Sentence[i]);
    if (IsNeighbourPair(p, c)) {
      for (std::size_t k = prev; k + 1 < i; ++k) Sentence[k] = kMask;
    }
    prev = i;
  }
}

}  // namespace pairmask
