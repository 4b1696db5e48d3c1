#include "pairmask/Masking.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/ByteScan.h"
#include "shared/UTypes.h"

namespace pairmask {
namespace {

constexpr char kBlank = ' ';
constexpr char kMask = '*';
// The scan takes the sentence in blocks of this many bytes, one bit per byte.
constexpr std::size_t kBlockSize = 64;

// Whether a word starting with byte `c` follows one starting with byte `p` in
// the alphabet. The sums are full integers, so a sum past 255 matches nothing.
constexpr bool IsNeighbourPair(int p, int c) {
  const bool upperAfterLower = c >= 0x80 && c <= 0x9F && p == c + 31;
  const bool lowerAfterUpper = p >= 0x80 && p <= 0x9F && c == p + 33;
  const bool nextCode = c == p + 1;
  // п and р stand apart in CP866.
  const bool peBeforeEr = c == 0xE0 && p == 0xAF;
  return upperAfterLower || lowerAfterUpper || nextCode || peBeforeEr;
}

// IsNeighbourPair for every pair of bytes, one bit per pair, indexed p * 256 + c:
// 8 KiB that stay in the first-level cache for the whole scan.
using PairTable = std::array<std::uint64_t, 256 * 256 / 64>;

constexpr PairTable MakePairTable() {
  PairTable table{};
  for (int p = 0; p < 256; ++p) {
    for (int c = 0; c < 256; ++c) {
      if (IsNeighbourPair(p, c)) {
        const auto index = static_cast<std::size_t>(p * 256 + c);
        table[index / 64] |= std::uint64_t{1} << (index % 64);
      }
    }
  }
  return table;
}

constexpr PairTable kPairs = MakePairTable();

// The row of the pair table for a previous word that starts with byte `p`.
const std::uint64_t* PairRow(unsigned p) { return kPairs.data() + p * (256 / 64); }

// Whether a word starting with byte `c` qualifies after the row's.
bool Qualifies(const std::uint64_t* row, unsigned c) { return (row[c / 64] >> (c % 64) & 1) != 0; }

// The scan's state between blocks: the sentence, where the previous word
// began, its first byte, and whether the block before ended in a blank.
struct Scan {
  char* sentence;
  std::size_t prev;
  unsigned prevByte;
  std::uint64_t blankBefore;
};

// Masks the bytes from `from` up to `to`. Most masked words are short: two
// stores of a fixed size that may overlap cover them, where a byte loop would
// become a call of memset, which costs more than the whole word.
void Mask(char* sentence, std::size_t from, std::size_t to) {
  static constexpr char kMasks[8] = {kMask, kMask, kMask, kMask, kMask, kMask, kMask, kMask};
  const std::size_t count = to - from;
  char* const first = sentence + from;
  char* const last = sentence + to;
  if (count < 2) {
    if (count == 1) *first = kMask;
  } else if (count < 4) {
    std::memcpy(first, kMasks, 2);
    std::memcpy(last - 2, kMasks, 2);
  } else if (count < 8) {
    std::memcpy(first, kMasks, 4);
    std::memcpy(last - 4, kMasks, 4);
  } else if (count <= 16) {
    std::memcpy(first, kMasks, 8);
    std::memcpy(last - 8, kMasks, 8);
  } else {
    std::memset(first, kMask, count);
  }
}

// Handles every word start in the block at `base`, whose blanks are `blanks`.
// The state lives in locals meanwhile: the masking stores are bytes, which
// may alias anything, and would otherwise send it through memory each time.
void ScanBlock(Scan& scan, std::size_t base, std::uint64_t blanks) {
  // A word starts at a byte that is no blank, after one that is.
  std::uint64_t starts = (blanks << 1 | scan.blankBefore) & ~blanks;
  scan.blankBefore = blanks >> 63;
  char* const sentence = scan.sentence;
  const char* const block = sentence + base;
  std::size_t prev = scan.prev;
  unsigned prevByte = scan.prevByte;
  while (starts != 0) {
    const auto bit = static_cast<std::size_t>(std::countr_zero(starts)) & (kBlockSize - 1);
    starts &= starts - 1;
    // Masking only reaches bytes before the start, so both first bytes are as typed.
    const unsigned c = static_cast<unsigned char>(block[bit]);
    if (Qualifies(PairRow(prevByte), c)) Mask(sentence, prev, base + bit - 1);
    prev = base + bit;
    prevByte = c;
  }
  scan.prev = prev;
  scan.prevByte = prevByte;
}

}  // namespace

void MaskPairs(ByteString& Sentence) {
  const std::size_t length = Sentence.size();
  if (length == 0) return;
  Scan scan{Sentence.data(), 0, static_cast<unsigned char>(Sentence[0]), 0};
  const auto* const bytes = reinterpret_cast<const unsigned char*>(Sentence.data());
  std::size_t base = 0;
  for (; length - base >= kBlockSize; base += kBlockSize) {
    ScanBlock(scan, base, byte_scan::EqualBits64(bytes + base, kBlank));
  }
  // The last partial block is padded with blanks, which start no word.
  unsigned char tail[kBlockSize];
  std::memset(tail, kBlank, kBlockSize);
  std::memcpy(tail, bytes + base, length - base);
  ScanBlock(scan, base, byte_scan::EqualBits64(tail, kBlank));
}

}  // namespace pairmask
