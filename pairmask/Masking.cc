#include "pairmask/Masking.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "runtime/ByteScan.h"
#include "runtime/Compiler.h"
#include "shared/UTypes.h"

namespace pairmask {
namespace {

constexpr char kBlank = ' ';
constexpr char kMask = '*';
// The scan finds word starts in strips of this many bytes, one bit per byte.
constexpr std::size_t kStripSize = 64;
// It takes the sentence in chunks of this many bytes: first every start of
// the chunk is listed, then the pairs are tested sixteen at a time and the
// qualifying ones listed, and then those are masked. A loop over a list
// mispredicts its end once a chunk, not once every few words.
// Performance-critical: bench_mask_pairs measures it (bench/README.md tells
// the other sizes tried).
constexpr std::size_t kChunkSize = 4096;
constexpr std::size_t kChunkStrips = kChunkSize / kStripSize;
// A chunk has at most one start for every two bytes; the listing writes
// eight entries at a time past the last, and the pair test reads sixteen
// past it.
constexpr std::size_t kListSize = kChunkSize / 2 + 8 + byte_scan::kWidth;

// Bit k set when the word starting with byte `c` lane k follows the one
// starting with byte `p` lane k in the alphabet: an uppercase letter c
// (0x80..0x9F) after its lowercase forerunner p = c + 31, the lowercase
// form c = p + 33 of the letter after an uppercase p, the next code
// c = p + 1, or п (0xAF) before р (0xE0), which stand apart in CP866. The
// sums are full integers, so one past 255 matches nothing: byte sums wrap,
// so the next code is ruled out after 0xFF; the other sums cannot pass 255.
unsigned QualifyingBits(byte_scan::Bytes16 p, byte_scan::Bytes16 c) {
  using byte_scan::Add;
  using byte_scan::And;
  using byte_scan::Equal;
  using byte_scan::Or;
  using byte_scan::Splat;
  // 0x80..0x9F are the bytes whose top three bits are 100.
  const byte_scan::Bytes16 top3 = Splat(0xE0);
  const byte_scan::Bytes16 upperFirst = Splat(0x80);
  const auto upperAfterLower = And(Equal(And(c, top3), upperFirst), Equal(p, Add(c, Splat(31))));
  const auto lowerAfterUpper = And(Equal(And(p, top3), upperFirst), Equal(c, Add(p, Splat(33))));
  const auto nextCode = byte_scan::AndNot(Equal(c, Add(p, Splat(1))), Equal(p, Splat(0xFF)));
  const auto peBeforeEr = And(Equal(c, Splat(0xE0)), Equal(p, Splat(0xAF)));
  return byte_scan::Bits(Or(Or(upperAfterLower, lowerAfterUpper), Or(nextCode, peBeforeEr)));
}

// The start mask of a strip is listed thirteen bits at a time, a piece: for each
// value of thirteen bits, the places of its set bits in order, one a byte,
// and in the top byte how many there are; so a strip takes five look-ups,
// with no branch and no chain from one start to the next. Two starts are
// never neighbours, as each follows a blank, and the first byte is no
// listed start; so thirteen bits hold at most seven, and seven places leave
// room for the count. Performance-critical:
// bench_mask_pairs measures the table's size (bench/README.md tells the
// sizes tried).
constexpr unsigned kMaskPieceBits = 13;
constexpr std::size_t kPiecesPerStrip = (kStripSize + kMaskPieceBits - 1) / kMaskPieceBits;
using MaskPieceTable = std::array<std::uint64_t, std::size_t{1} << kMaskPieceBits>;

// The places of the set bits of `bits`, in order, one a byte, at most
// eight of them.
constexpr std::uint64_t SetBitPlaces(unsigned bits) {
  std::uint64_t places = 0;
  unsigned count = 0;
  for (unsigned place = 0; bits >> place != 0 && count < 8; ++place) {
    if ((bits >> place & 1) == 0) continue;
    places |= std::uint64_t{place} << (8 * count);
    ++count;
  }
  return places;
}

constexpr MaskPieceTable MakeMaskPieceTable() {
  MaskPieceTable table{};
  for (unsigned bits = 0; bits < table.size(); ++bits) {
    const auto count = static_cast<std::uint64_t>(std::popcount(bits));
    table[bits] = (SetBitPlaces(bits) & ~(std::uint64_t{0xFF} << 56)) | count << 56;
  }
  return table;
}

constexpr MaskPieceTable kMaskPieces = MakeMaskPieceTable();

// The qualifying pairs of a test are listed eight bits at a time, all of
// which may be set: for each byte value, the places of its set bits, one a
// byte, and how many there are.
struct BytePlaceTable {
  std::array<std::uint64_t, 256> places;
  std::array<std::uint8_t, 256> counts;
};

constexpr BytePlaceTable MakeBytePlaceTable() {
  BytePlaceTable table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    table.places[bits] = SetBitPlaces(bits);
    table.counts[bits] = static_cast<std::uint8_t>(std::popcount(bits));
  }
  return table;
}

constexpr BytePlaceTable kBytePlaces = MakeBytePlaceTable();

// Writes the eight bytes of `value` at `at`, lowest first. The compiler
// makes one store of it; a memcpy to a place in a list would, in a build
// with _FORTIFY_SOURCE=3, become a checked call each time.
void StoreEight(std::uint8_t* at, std::uint64_t value) {
  for (std::size_t k = 0; k < 8; ++k) at[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// Masks the `count` bytes at `first`, at least one. Most masked words are
// short: two stores of a fixed size that may overlap cover them, where a
// byte loop would become a call of memset, which costs more than the whole
// word. Inlined into the scan, where a call would cost as much again.
RUNTIME_ALWAYS_INLINE void MaskRun(char* first, std::size_t count) {
  static constexpr char kMasks[8] = {kMask, kMask, kMask, kMask, kMask, kMask, kMask, kMask};
  char* const last = first + count;
  if (count < 2) {
    *first = kMask;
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

// The word starts of one chunk in order: where each stands in the chunk,
// and the first byte of each after that of the word that waits from the
// chunk before, then sixteen zeros, which follow no byte. Every place, also
// those past the last start, is a place in the chunk.
struct StartList {
  std::array<std::uint16_t, kListSize> places;
  std::array<std::uint8_t, kListSize + 1> initials;
  std::size_t count;
};

// The scan's state between chunks: the sentence, where the word that waits
// for the next start to know its fate began and its first byte, and whether
// the chunk before ended in a blank. The first word begins at the first
// byte, blank or not, so a word always waits.
struct Scan {
  char* sentence;
  std::size_t prev;
  std::uint8_t prevByte;
  std::uint64_t blankBefore;
};

// The lists of one chunk and the blank-padded copy of a last partial one,
// kept off the stack, where together they would take some 14 KiB.
struct ChunkLists {
  StartList starts;
  std::array<std::uint16_t, kListSize> qualifying;
  std::array<std::uint8_t, kChunkSize> tail;
};

// `place` added to each of the eight bytes of a table entry; no place
// passes a byte.
constexpr std::uint64_t PlacesPlus(std::uint64_t place) { return place * 0x0101010101010101U; }

// Lists the set bits of `bits`, a piece of a mask at `piecePlace` in its
// strip, at `count` in `list`: the table's places plus the piece's place in
// the strip, plus `stripPlace`, eight at once, and the count moves on by how
// many are real. The strip's place is the same for all its pieces, so it
// is made a vector once a strip. The count's byte becomes a place past the
// real ones, still in the chunk.
void ListMaskPiece(std::uint16_t* list, std::size_t& count, std::uint64_t bits,
                   std::uint64_t piecePlace, std::size_t stripPlace) {
  // Both narrowings are exact: `bits` is below the table's size and the
  // count in the top byte at most eight, whatever the width of size_t.
  const std::uint64_t entry = kMaskPieces[static_cast<std::size_t>(bits)];
  byte_scan::StoreWidened(list + count, entry + PlacesPlus(piecePlace),
                          static_cast<std::uint16_t>(stripPlace));
  count += static_cast<std::size_t>(entry >> 56);
}

// Lists the starts of a strip's mask `starts`, a piece at a time, the
// strip's place in the chunk being `stripPlace`. Unrolled, so that every
// shift and offset is a constant.
template <std::size_t... Piece>
void ListStrip(StartList& list, std::size_t& count, std::uint64_t starts, std::size_t stripPlace,
               std::index_sequence<Piece...> /*pieces*/) {
  (ListMaskPiece(list.places.data(), count,
                 starts >> (kMaskPieceBits * Piece) & (kMaskPieces.size() - 1),
                 kMaskPieceBits * Piece, stripPlace),
   ...);
}

// Lists every word start of the chunk at `chunk`, then fetches each start's
// first byte, eight at a time, past the real ones too, which the zeros
// after them or the next chunk overwrite.
void ListChunk(Scan& scan, StartList& list, const std::uint8_t* chunk) {
  std::size_t count = 0;
  for (std::size_t strip = 0; strip < kChunkStrips; ++strip) {
    const std::uint64_t blanks = byte_scan::EqualBits64(chunk + strip * kStripSize, kBlank);
    // A word starts at a byte that is no blank, after one that is.
    const std::uint64_t starts = (blanks << 1 | scan.blankBefore) & ~blanks;
    scan.blankBefore = blanks >> 63;
    ListStrip(list, count, starts, strip * kStripSize, std::make_index_sequence<kPiecesPerStrip>{});
  }
  list.count = count;
  list.initials[0] = scan.prevByte;
  for (std::size_t k = 0; k < count; k += 8) {
    // Eight first bytes go out in one store, which costs less than eight.
    std::uint64_t initials = 0;
    for (std::size_t n = 0; n < 8; ++n) {
      initials |= std::uint64_t{chunk[list.places[k + n]]} << (8 * n);
    }
    StoreEight(list.initials.data() + 1 + k, initials);
  }
  // No byte is followed by 0, so the pairs that the test takes past the
  // last start never qualify.
  StoreEight(list.initials.data() + 1 + count, 0);
  StoreEight(list.initials.data() + 9 + count, 0);
  if (count != 0) scan.prevByte = list.initials[count];
}

// Masks the earlier word of every qualifying pair of the list, the first
// pair being the waiting word and the chunk's first start: the pairs are
// tested sixteen at a time and the qualifying ones listed, then masked in
// one loop. The list was made before any masking, so every first byte is
// compared as typed.
void MaskChunk(Scan& scan, const StartList& list, std::array<std::uint16_t, kListSize>& qualifying,
               std::size_t base) {
  const std::size_t pairs = list.count;
  std::size_t found = 0;
  for (std::size_t first = 0; first < pairs; first += byte_scan::kWidth) {
    const std::uint8_t* const initials = list.initials.data() + first;
    const unsigned bits = QualifyingBits(byte_scan::Load(initials), byte_scan::Load(initials + 1));
    // The second half's places carry its 8, so both halves add the same
    // `first`, made a vector once.
    for (std::size_t half = 0; half < 2; ++half) {
      const unsigned eight = bits >> (8 * half) & 0xFF;
      byte_scan::StoreWidened(qualifying.data() + found,
                              kBytePlaces.places[eight] + PlacesPlus(8 * half),
                              static_cast<std::uint16_t>(first));
      found += kBytePlaces.counts[eight];
    }
  }
  // The first pair's earlier word began in a chunk before; the others' in
  // this one, so the loop over them has no branch on which.
  // The last blank before the next word stays. Only the first word, when
  // the sentence begins with a blank, may have no byte before it.
  std::size_t k = 0;
  if (found != 0 && qualifying[0] == 0) {
    const std::size_t end = base + list.places[0] - 1;
    if (end != scan.prev) MaskRun(scan.sentence + scan.prev, end - scan.prev);
    k = 1;
  }
  // Starts in a chunk are never neighbours, so each of these has a byte.
  char* const chunk = scan.sentence + base;
  for (; k < found; ++k) {
    const std::size_t pair = qualifying[k];
    const std::size_t from = list.places[pair - 1];
    MaskRun(chunk + from, std::size_t{list.places[pair]} - 1 - from);
  }
  if (pairs == 0) return;
  scan.prev = base + list.places[pairs - 1];
}

}  // namespace

void MaskPairs(ByteString& Sentence) {
  // One program masks one sentence at a time, on its one thread.
  static ChunkLists lists;
  const std::size_t length = Sentence.size();
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(Sentence.data());
  if (length == 0) return;
  Scan scan{Sentence.data(), 0, bytes[0], 0};
  for (std::size_t base = 0; base < length; base += kChunkSize) {
    const std::uint8_t* chunk = bytes + base;
    // The last partial chunk is padded with blanks, which start no word.
    if (length - base < kChunkSize) {
      lists.tail.fill(kBlank);
      std::memcpy(lists.tail.data(), chunk, length - base);
      chunk = lists.tail.data();
    }
    ListChunk(scan, lists.starts, chunk);
    MaskChunk(scan, lists.starts, lists.qualifying, base);
  }
}

}  // namespace pairmask
