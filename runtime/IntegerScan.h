#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "runtime/ByteScan.h"
#include "runtime/Compiler.h"
#include "runtime/IntegerTokens.h"
#include "runtime/Platform.h"

// The block read of rootmax's elements, the one fast path beside the input
// stream's general token read: a whole block's separators found at once, and
// each short decimal token read from the separator after it, so that no
// token waits on the one before it. Performance-critical: it buys rootmax
// well over 3 % in bench/programs (bench/README.md gives the figures).
namespace runtime {

// The value of a token, or 0 with the pending error 106 for a bad one; out
// of line, so that the common path keeps no value of its own in memory.
std::int32_t TokenValue(std::string_view token);

// Where a stream's block slot starts in its buffer: the bytes before it hold
// a token that the block before cut, fewer than 16 of them.
inline constexpr std::size_t kSlotStart = byte_scan::kWidth;

// Bits of the bytes of a block slot, one a byte, the first byte's lowest.
using BlockBits = std::array<std::uint64_t, kBlockSize / 64>;
static_assert(kBlockSize == 2 * 64, "ReadTokens takes a block's bits in two words");
static_assert(kBlockSize % (4 * byte_scan::kWidth) == 0, "LookAtBlock fills a word by four loads");

// For each buffer offset n that a look at a block takes bounds at, up to one
// past the block's end and the byte after it, the bits of the slot's bytes
// before offset n: looked up, since worked out, with their branches, they
// took a sixth of a block's instructions, and indexed by the offset itself,
// since clamping it into the slot took another twentieth.
inline constexpr std::size_t kSlotBoundCount = kSlotStart + kBlockSize + 2;
inline constexpr std::array<BlockBits, kSlotBoundCount> kSlotBitsBelow = [] {
  std::array<BlockBits, kSlotBoundCount> table{};
  for (std::size_t n = kSlotStart; n != table.size(); ++n) {
    for (std::size_t bit = 0; bit != std::min(n - kSlotStart, kBlockSize); ++bit) {
      table[n][bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
  return table;
}();

// What a look at a block's unread bytes, from `position` to `length` in
// `buffer`, found.
struct BlockLook {
  BlockBits afters;  // the separators after whole tokens, before any 0x1A
  std::size_t tail;  // one past the last unread separator, or the position
  bool endsInput;    // whether a 0x1A is among the unread bytes
};

// Looks at the unread bytes of a block all at once. The byte before the
// block slot is the carry room's last, a token's whenever the position lies
// in front of the slot, and the byte before the position is a separator.
RUNTIME_ALWAYS_INLINE BlockLook LookAtBlock(const char* buffer, std::size_t position,
                                            std::size_t length) {
  const byte_scan::Bytes16 highest = byte_scan::Splat(static_cast<std::uint8_t>(kHighestSeparator));
  const byte_scan::Bytes16 endOfInput = byte_scan::Splat(static_cast<std::uint8_t>(kEndOfInput));
  BlockBits separators{};
  byte_scan::Bytes16 ends = byte_scan::Splat(0);
  for (std::size_t load = 0; load != kBlockSize / byte_scan::kWidth; ++load) {
    const byte_scan::Bytes16 bytes =
        byte_scan::Load(buffer + kSlotStart + load * byte_scan::kWidth);
    separators[load / 4] |= std::uint64_t{byte_scan::Bits(byte_scan::AtMost(bytes, highest))}
                            << (load % 4 * byte_scan::kWidth);
    ends = byte_scan::Or(ends, byte_scan::Equal(bytes, endOfInput));
  }
  BlockLook look{{}, position, false};
  // Tokens count whose separator after them has no 0x1A before it; the
  // first look takes in stale bytes past the block.
  std::size_t last = length;
  if (byte_scan::Bits(ends) != 0) [[unlikely]] {
    const char* const found = std::find(buffer + position, buffer + length, kEndOfInput);
    look.endsInput = found != buffer + length;
    if (look.endsInput) last = static_cast<std::size_t>(found - buffer) + 1;
  }
  const BlockBits& counted = kSlotBitsBelow[last];
  const BlockBits& notAfter = kSlotBitsBelow[position + 1];
  const BlockBits& consumed = kSlotBitsBelow[position];
  const BlockBits& filled = kSlotBitsBelow[length];
  std::uint64_t before =
      static_cast<unsigned char>(buffer[kSlotStart - 1]) <= kHighestSeparator ? 1 : 0;
  for (std::size_t word = 0; word != separators.size(); ++word) {
    const std::uint64_t here = separators[word];
    look.afters[word] = here & ~(here << 1 | before) & counted[word] & ~notAfter[word];
    before = here >> 63;
    const std::uint64_t unread = here & filled[word] & ~consumed[word];
    if (unread != 0) {
      look.tail = kSlotStart + word * 64 + 64 - static_cast<std::size_t>(std::countl_zero(unread));
    }
  }
  return look;
}

// What reading the whole tokens of a block did.
struct TokenRun {
  std::size_t read;  // how many tokens it read
  std::size_t end;   // the position after the last of them
  bool exhausted;    // whether it read every token that `afters` marks
};

// Reads into `values`, up to `count` of them, the tokens that end before
// the separators `afters` marks, each a run of other bytes from `position`
// on, while ParseShortDecimalBefore converts them.
RUNTIME_ALWAYS_INLINE TokenRun ReadTokens(const char* buffer, const BlockBits& afters,
                                          std::size_t position, std::int32_t* values,
                                          std::size_t count) {
  // Pointers and plain locals, so that the loop keeps them all in registers.
  std::uint64_t bits = afters[0];
  std::uint64_t next = afters[1];
  const char* base = buffer + kSlotStart;
  const char* end = buffer + position;
  std::int32_t* out = values;
  std::int32_t* const full = values + count;
  bool exhausted = false;
  while (out != full) {
    if (bits == 0) {
      bits = std::exchange(next, 0);
      base += 64;
      exhausted = bits == 0;
      if (exhausted) break;
    }
    const char* const after = base + std::countr_zero(bits);
    bits &= bits - 1;
    if (!ParseShortDecimalBefore(after, *out)) break;
    end = after;
    ++out;
  }
  return {static_cast<std::size_t>(out - values), static_cast<std::size_t>(end - buffer),
          exhausted};
}

}  // namespace runtime
