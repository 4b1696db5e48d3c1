#include "pairmask/Masking.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shared/UTypes.h"

namespace pairmask {
namespace {

constexpr char kBlank = ' ';
constexpr char kMask = '*';
// The scan takes the sentence in blocks of this many bytes, one bit per byte.
constexpr std::size_t kBlockSize = 64;
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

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

bool Qualifies(unsigned p, unsigned c) {
  const std::size_t index = p << 8 | c;
  return (kPairs[index / 64] >> (index % 64) & 1) != 0;
}

// One bit for each blank among the 8 bytes at `bytes`, bit k for byte k.
std::uint64_t BlankBits8(const unsigned char* bytes) {
  static_assert(std::endian::native == std::endian::little, "byte k is bits 8k..8k+7");
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  // Blanks become zero bytes; the high bit of each zero byte is then set,
  // exactly, with no carry between bytes.
  const std::uint64_t x = word ^ (kEveryByte * static_cast<unsigned char>(kBlank));
  const std::uint64_t low7 = kEveryByte * 0x7F;
  const std::uint64_t zeroHigh = ~(((x & low7) + low7) | x) & (kEveryByte * 0x80);
  // Gathers the eight high bits into the top byte, bit k from byte k.
  return ((zeroHigh >> 7) * 0x0102040810204080u) >> 56;
}

// One bit for each blank in a block of kBlockSize bytes.
std::uint64_t BlankBits(const unsigned char* block) {
  std::uint64_t bits = 0;
  for (unsigned k = 0; k < kBlockSize / 8; ++k) bits |= BlankBits8(block + 8 * k) << (8 * k);
  return bits;
}

// The scan's state between blocks: the sentence, where the previous word
// began, its first byte, and whether the block before ended in a blank.
struct Scan {
  char* sentence;
  std::size_t prev;
  unsigned prevByte;
  std::uint64_t blankBefore;
};

// Masks the bytes from `from` up to `to`. Most masked words are short, and a
// call of memset would cost more than their few stores.
void Mask(const Scan& scan, std::size_t from, std::size_t to) {
  if (to - from > 16) {
    std::memset(scan.sentence + from, kMask, to - from);
    return;
  }
  for (std::size_t k = from; k < to; ++k) scan.sentence[k] = kMask;
}

// Handles every word start in the block at `base`, whose blanks are `blanks`.
void ScanBlock(Scan& scan, std::size_t base, std::uint64_t blanks) {
  // A word starts at a byte that is no blank, after one that is.
  std::uint64_t starts = (blanks << 1 | scan.blankBefore) & ~blanks;
  scan.blankBefore = blanks >> 63;
  while (starts != 0) {
    const std::size_t i = base + static_cast<unsigned>(std::countr_zero(starts));
    starts &= starts - 1;
    // Masking only reaches bytes before i, so both first bytes are as typed.
    const unsigned c = static_cast<unsigned char>(scan.sentence[i]);
    if (Qualifies(scan.prevByte, c)) Mask(scan, scan.prev, i - 1);
    scan.prev = i;
    scan.prevByte = c;
  }
}

}  // namespace

void MaskPairs(ByteString& Sentence) {
  const std::size_t length = Sentence.size();
  if (length == 0) return;
  Scan scan{Sentence.data(), 0, static_cast<unsigned char>(Sentence[0]), 0};
  const auto* const bytes = reinterpret_cast<const unsigned char*>(Sentence.data());
  std::size_t base = 0;
  for (; length - base >= kBlockSize; base += kBlockSize) {
    ScanBlock(scan, base, BlankBits(bytes + base));
  }
  // The last partial block is padded with blanks, which start no word.
  unsigned char tail[kBlockSize];
  std::memset(tail, kBlank, kBlockSize);
  std::memcpy(tail, bytes + base, length - base);
  ScanBlock(scan, base, BlankBits(tail));
}

}  // namespace pairmask
