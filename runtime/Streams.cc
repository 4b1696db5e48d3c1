#include "runtime/Streams.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/ByteScan.h"
#include "runtime/Compiler.h"
#include "runtime/Errors.h"
#include "runtime/IntegerTokens.h"

namespace runtime {
namespace {

// The value of a token, or 0 with the pending error 106 for a bad one; out of
// line, so that the common path keeps no value of its own in memory.
RUNTIME_NOINLINE std::int32_t TokenValue(std::string_view token) {
  std::int32_t value = 0;
  if (!ParseInteger(token, value)) {
    SetIoError(io_code::kInvalidNumericInput);
    return 0;
  }
  return value;
}

// The first byte in [begin, end) at or below the highest separator, which
// ends a token (0x1A among them), or `end`; bytes from `readable` on may be
// read.
const char* FindTokenEnd(const char* readable, const char* begin, const char* end) {
  const byte_scan::Bytes16 highest = byte_scan::Splat(static_cast<std::uint8_t>(kHighestSeparator));
  return byte_scan::FindFirst(readable, begin, end, [highest](byte_scan::Bytes16 bytes) {
    return byte_scan::Bits(byte_scan::AtMost(bytes, highest));
  });
}

// The first LF, CR or 0x1A in [begin, end), or `end`: the bytes at which a
// line read stops copying. Bytes from `readable` on may be read.
RUNTIME_ALWAYS_INLINE const char* FindLineStop(const char* readable, const char* begin,
                                               const char* end) {
  const byte_scan::Bytes16 lineFeed = byte_scan::Splat('\n');
  const byte_scan::Bytes16 carriageReturn = byte_scan::Splat('\r');
  const byte_scan::Bytes16 endOfInput = byte_scan::Splat(static_cast<std::uint8_t>(kEndOfInput));
  return byte_scan::FindFirst(readable, begin, end, [&](byte_scan::Bytes16 bytes) {
    using byte_scan::Equal;
    using byte_scan::Or;
    return byte_scan::Bits(
        Or(Or(Equal(bytes, lineFeed), Equal(bytes, carriageReturn)), Equal(bytes, endOfInput)));
  });
}

// Where a stream's block slot starts in its buffer, and its size in bits.
constexpr std::size_t kSlotStart = 16;
constexpr std::size_t kSlotBits = 128;

// Bits of the bytes of a block slot, one a byte, the first byte's lowest.
using BlockBits = std::array<std::uint64_t, kSlotBits / 64>;

// For each buffer offset n that a look at a block takes bounds at, up to one
// past the block's end and the byte after it, the bits of the slot's bytes
// before offset n: looked up, since worked out, with their branches, they
// took a sixth of a block's instructions, and indexed by the offset itself,
// since clamping it into the slot took another twentieth.
constexpr std::size_t kSlotBoundCount = kSlotStart + kSlotBits + 2;
constexpr std::array<BlockBits, kSlotBoundCount> MakeSlotBitsBelow() {
  std::array<BlockBits, kSlotBoundCount> table{};
  for (std::size_t n = kSlotStart; n != table.size(); ++n) {
    for (std::size_t bit = 0; bit != std::min(n - kSlotStart, kSlotBits); ++bit) {
      table[n][bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
  return table;
}
constexpr auto kSlotBitsBelow = MakeSlotBitsBelow();

// The bits of the bytes before offset `n` (at most one past the block slot's
// end and the byte after it) of a buffer within its block slot.
const BlockBits& SlotBitsBelow(std::size_t n) { return kSlotBitsBelow[n]; }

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
  for (std::size_t chunk = 0; chunk != kSlotBits / byte_scan::kWidth; ++chunk) {
    const byte_scan::Bytes16 bytes =
        byte_scan::Load(buffer + kSlotStart + chunk * byte_scan::kWidth);
    separators[chunk / 4] |= std::uint64_t{byte_scan::Bits(byte_scan::AtMost(bytes, highest))}
                             << (chunk % 4 * byte_scan::kWidth);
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
  const BlockBits& counted = SlotBitsBelow(last);
  const BlockBits& notAfter = SlotBitsBelow(position + 1);
  const BlockBits& consumed = SlotBitsBelow(position);
  const BlockBits& filled = SlotBitsBelow(length);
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

// Whether the kBlockSize bytes at `block` hold an LF, CR or 0x1A: one
// test of them all, for the common block of a long line, which holds none.
RUNTIME_ALWAYS_INLINE bool HoldsLineStop(const char* block) {
  const byte_scan::Bytes16 lineFeed = byte_scan::Splat('\n');
  const byte_scan::Bytes16 carriageReturn = byte_scan::Splat('\r');
  const byte_scan::Bytes16 endOfInput = byte_scan::Splat(static_cast<std::uint8_t>(kEndOfInput));
  byte_scan::Bytes16 found = byte_scan::Splat(0);
  for (std::size_t at = 0; at != kBlockSize; at += byte_scan::kWidth) {
    using byte_scan::Equal;
    using byte_scan::Or;
    const byte_scan::Bytes16 bytes = byte_scan::Load(block + at);
    found = Or(found, Or(Or(Equal(bytes, lineFeed), Equal(bytes, carriageReturn)),
                         Equal(bytes, endOfInput)));
  }
  return byte_scan::Bits(found) != 0;
}

}  // namespace

InputStream::InputStream(ByteSource& source) : source_(source) { EndBlock(0); }

// Whether a read delivered bytes. A refused read ends the input for good,
// as the physical end does.
RUNTIME_ALWAYS_INLINE bool InputStream::Delivered(const ReadResult& result) {
  if (result.error) SetIoError(result.error);
  if (result.error || result.count == 0) {
    ended_ = true;
    return false;
  }
  return true;
}

RUNTIME_ALWAYS_INLINE bool InputStream::Refill() {
  const ReadResult result = source_.ReadSome(buffer_ + kCarryRoom, kBlockSize);
  if (!Delivered(result)) return false;
  position_ = kCarryRoom;
  EndBlock(std::min(result.count, kBlockSize));
  return true;
}

// Ends the block after its first `count` bytes, and fills the bytes after it
// with 0xFF, which neither separates nor ends a token, so that a look past
// the block's end never sees a token end there: a token that runs into them
// has not ended within the block.
void InputStream::EndBlock(std::size_t count) {
  length_ = kCarryRoom + count;
  std::memset(buffer_ + length_, 0xFF, kLoadRoom);
}

// Moves the unread bytes, fewer than 16, in front of the block slot, where
// they stay unread after the next block is read, and at the end too.
RUNTIME_ALWAYS_INLINE void InputStream::KeepUnread() {
  const std::size_t kept = length_ - position_;
  std::memmove(buffer_ + kCarryRoom - byte_scan::kWidth, buffer_ + length_ - byte_scan::kWidth,
               byte_scan::kWidth);
  length_ = kCarryRoom;
  position_ = kCarryRoom - kept;
}

// Refills as Refill does, with the unread bytes kept in front of the block.
RUNTIME_ALWAYS_INLINE bool InputStream::RefillKeeping() {
  KeepUnread();
  const std::size_t kept = position_;
  const bool refilled = Refill();
  position_ = kept;
  return refilled;
}

// The next byte, 0 to 255, or -1 once the input has ended. A 0x1A byte ends
// the input for good, wherever it stands.
int InputStream::Peek() {
  if (ended_) return -1;
  if (position_ == length_ && !Refill()) return -1;
  if (buffer_[position_] == kEndOfInput) {
    ended_ = true;
    return -1;
  }
  return static_cast<unsigned char>(buffer_[position_]);
}

// Skips the bytes that separate tokens, a run at a time; false at the end.
bool InputStream::SkipSeparators() {
  while (Peek() >= 0) {
    const char* at = buffer_ + position_;
    const char* const end = buffer_ + length_;
    while (at != end && static_cast<unsigned char>(*at) <= kHighestSeparator &&
           *at != kEndOfInput) {
      ++at;
    }
    position_ = static_cast<std::size_t>(at - buffer_);
    // A 0x1A is left for Peek, which ends the input on it.
    if (at != end && *at != kEndOfInput) return true;
  }
  return false;
}

// Takes the bytes of a token, at most kMaxTokenLength, into `token`.
std::size_t InputStream::TakeToken(char* token) {
  std::size_t length = 0;
  while (length < kMaxTokenLength && Peek() >= 0) {
    const char* const begin = buffer_ + position_;
    const char* const bufferEnd = buffer_ + length_;
    const char* const end = begin + std::min(length_ - position_, kMaxTokenLength - length);
    const char* const at = FindTokenEnd(buffer_, begin, end);
    const auto run = static_cast<std::size_t>(at - begin);
    std::memcpy(token + length, begin, run);
    length += run;
    position_ += run;
    if (at != bufferEnd) break;
  }
  return length;
}

// The common case in one step: the separators, a token and the byte after it
// all lie within the 16 bytes at the read position, and are read. When the
// unread bytes end before a token has, the position is moved to where the
// token starts, or to the end when none has started yet, for a refill that
// keeps them; otherwise nothing changes.
RUNTIME_ALWAYS_INLINE InputStream::Scan InputStream::ScanShortInteger(std::int32_t& value) {
  const std::size_t unread = length_ - position_;
  // Bytes past the unread ones are the block end's mark (EndBlock).
  const char* const window = buffer_ + position_;
  const byte_scan::Bytes16 bytes = byte_scan::Load(window);
  const unsigned separators = byte_scan::Bits(
      byte_scan::AtMost(bytes, byte_scan::Splat(static_cast<std::uint8_t>(kHighestSeparator))));
  const unsigned ends = byte_scan::Bits(
      byte_scan::Equal(bytes, byte_scan::Splat(static_cast<std::uint8_t>(kEndOfInput))));
  // The token's first byte, the mark's when none starts sooner; 16 when
  // there are only separators.
  const auto start =
      static_cast<std::size_t>(std::countr_zero((~separators & 0xFFFFu) | ends | 1u << 16));
  const unsigned after = separators & ~0u << start;
  if (after == 0 || (ends >> start & 1) != 0) [[unlikely]] {
    // A 0x1A before the token, or 16 bytes with no token end among them, is
    // left for the general path.
    if ((ends >> start & 1) != 0 || unread >= byte_scan::kWidth) return Scan::kElsewise;
    position_ += std::min(start, unread);
    return Scan::kCarry;
  }
  const auto stop = static_cast<std::size_t>(std::countr_zero(after));
  position_ += stop;
  // The 16 bytes that end with the token lie in the buffer: a token starts at
  // kCarryRoom or later unless a refill has put it in front of the block, in
  // which case it ends there or later.
  if (!ParseShortDecimal(window + start, stop - start, value)) {
    value = TokenValue(std::string_view(window + start, stop - start));
  }
  return Scan::kRead;
}

// The rest of a read after a first look found `scan` (and, when it read a
// token, `value`). Each refill is the one that the general path would make
// there too; the token is then looked at again in front of the new block.
RUNTIME_ALWAYS_INLINE std::int32_t InputStream::FinishInteger(Scan scan, std::int32_t value) {
  while (scan == Scan::kCarry) {
    if (!RefillKeeping()) return ReadRest();
    scan = ScanShortInteger(value);
  }
  return scan == Scan::kRead ? value : ReadLongInteger();
}

std::int32_t InputStream::ReadInteger() {
  if (ended_) return 0;
  std::int32_t value = 0;
  const Scan scan = ScanShortInteger(value);
  if (scan == Scan::kRead) [[likely]] {
    return value;
  }
  return ReadIntegerOnwards(scan);
}

// The rest of ReadInteger, kept apart so that its common case needs no
// registers saved.
RUNTIME_NOINLINE std::int32_t InputStream::ReadIntegerOnwards(Scan scan) {
  return FinishInteger(scan, 0);
}

// Reads the whole tokens of the block, as ReadBlockIntegers does, into
// `values`, `read` of `count` of them read already; true when a token that
// the block's end cuts, or none, is left, kept for the next block.
RUNTIME_ALWAYS_INLINE bool InputStream::ReadBlockTokens(std::int32_t* values, std::size_t count,
                                                        std::size_t& read) {
  static_assert(kCarryRoom == kSlotStart && kBlockSize == kSlotBits);
  // Whatever stands before the position, a token starts there: the byte
  // before it is consumed, and is made a separator.
  buffer_[position_ - 1] = ' ';
  const BlockLook look = LookAtBlock(buffer_, position_, length_);
  const TokenRun run = ReadTokens(buffer_, look.afters, position_, values + read, count - read);
  read += run.read;
  position_ = run.end;
  // No more whole tokens: what is left is separators and perhaps a token
  // cut by the end, carried when it is short, as ScanShortInteger would.
  if (!run.exhausted || look.endsInput || length_ - look.tail >= byte_scan::kWidth) return false;
  position_ = look.tail;
  KeepUnread();
  return true;
}

// What takes the blocks of a read of many integers: each block's whole
// tokens as it comes, until a token is left for the general path.
class InputStream::ElementBlocks final {
 public:
  // The blocks for `values`, `read` of `count` of them read, by `stream`.
  ElementBlocks(InputStream& stream, std::int32_t* values, std::size_t count, std::size_t read)
      : stream_(stream), values_(values), count_(count), read_(read) {}

  // Takes the `count` bytes, 1 or more, that a read has just put at
  // `block`; returns where the next read puts its bytes, or nullptr to read
  // no more.
  char* Take(char* block, std::size_t count) {
    stream_.EndBlock(count);
    wantsMore_ = stream_.ReadBlockTokens(values_, count_, read_);
    return wantsMore_ ? block : nullptr;
  }

  // How many values are read.
  std::size_t Read() const { return read_; }
  // Whether the reads stopped with the next block still wanted.
  bool WantsMore() const { return wantsMore_; }

 private:
  InputStream& stream_;
  std::int32_t* values_;
  std::size_t count_;
  std::size_t read_;
  bool wantsMore_ = true;
};

// Reads up to `count` tokens that ScanShortInteger would read in one step
// and ParseShortDecimal convert, block by block, and stops before the first
// other one, where ScanShortInteger then starts; returns how many it read.
// Each block's separators are found at once, and each token from the
// separator after it, so that no token waits on the one before it. A token
// that the block's end cuts is carried in front of the next block, with the
// refill that ScanShortInteger's carry would make, and read there; at the
// end of the input it is read as it stands. No other token can leave an
// error.
RUNTIME_ALWAYS_INLINE std::size_t InputStream::ReadBlockIntegers(std::int32_t* values,
                                                                 std::size_t count) {
  std::size_t read = 0;
  if (!ReadBlockTokens(values, count, read)) return read;
  ElementBlocks taker(*this, values, count, read);
  const ReadResult result = ReadBlocks(buffer_ + kCarryRoom, taker);
  read = taker.Read();
  if (!taker.WantsMore()) return read;
  // The input has ended, or a read was refused, with a token begun or not.
  Delivered(result);
  values[read] = ReadRest();
  return read + 1;
}

// Performance-critical: rootmax's elements (bench_read_integers). The common
// tokens, the ones that blocks' ends cut among them, go through
// ReadBlockIntegers; any other token through ReadInteger's steps, in line,
// and then the common ones again. The check follows every token that could
// leave an error; one pending before the call stops it after the first token.
std::size_t InputStream::ReadIntegers(std::int32_t* values, std::size_t count) {
  std::size_t k = 0;
  while (k != count) {
    if (ended_) {
      values[k++] = 0;
    } else {
      const bool clear = !IoErrorPending();
      if (clear) k += ReadBlockIntegers(values + k, count - k);
      // Unless it has read them all, or the rest at the end of the input,
      // the block read has stopped at a token for the general path.
      if (!clear || (k != count && !ended_)) {
        std::int32_t value = 0;
        const Scan scan = ScanShortInteger(value);
        values[k++] = FinishInteger(scan, value);
      }
    }
    if (IoErrorPending()) return k;
  }
  return count;
}

// At the end a token begun is read as it stands.
std::int32_t InputStream::ReadRest() {
  const std::string_view rest(buffer_ + position_, length_ - position_);
  position_ = length_;
  return rest.empty() ? 0 : TokenValue(rest);
}

// The general path: any separators, a token of any length, refills anywhere.
std::int32_t InputStream::ReadLongInteger() {
  if (!SkipSeparators()) return 0;
  // A token that ends inside the buffer, by a separator or by the length
  // cap, is converted where it stands; only one that may go on past the
  // buffer's end is gathered across refills.
  const char* const begin = buffer_ + position_;
  const std::size_t room = std::min(length_ - position_, kMaxTokenLength);
  const char* const end = FindTokenEnd(buffer_, begin, begin + room);
  const auto run = static_cast<std::size_t>(end - begin);
  if (run < length_ - position_ || run == kMaxTokenLength) {
    position_ += run;
    return TokenValue(std::string_view(begin, run));
  }
  char token[kMaxTokenLength];
  const std::size_t length = TakeToken(token);
  return TokenValue(std::string_view(token, length));
}

// One step of a line read: `run` gets the line's next bytes in the buffer,
// at most `room` of them (perhaps none), and the result tells whether the
// line goes on past them.
bool InputStream::TakeLineRun(std::string_view& run, std::size_t room) {
  if (Peek() < 0) return false;
  const char* const begin = buffer_ + position_;
  const char* const bufferEnd = buffer_ + length_;
  const char* const end = begin + std::min(length_ - position_, room);
  const char* const stop = FindLineStop(buffer_, begin, end);
  run = std::string_view(begin, static_cast<std::size_t>(stop - begin));
  position_ += run.size();
  if (stop == bufferEnd) return true;
  if (*stop == '\r') {
    // A CR is never text: alone it is dropped, before LF it is the line end.
    ++position_;
    return true;
  }
  // A line feed or a full text: what follows stays unread. A 0x1A is left
  // for Peek, which ends the input on it.
  return *stop == kEndOfInput;
}

// What takes a line's blocks that are read straight into the text: each
// goes after the line's bytes while a whole one fits, until a block holds a
// stop byte (LF, CR, 0x1A) or reaches the limit, whose bytes from there go to
// the buffer, as a refill would have put them, for a line run to take on.
class InputStream::LineBlocks final {
 public:
  // The blocks of a text at `bytes`, which holds `size` bytes, has room for
  // `capacity` and may hold `limit`, read by `stream`.
  LineBlocks(InputStream& stream, char* bytes, std::size_t size, std::size_t capacity,
             std::size_t limit)
      : stream_(stream), bytes_(bytes), size_(size), capacity_(capacity), limit_(limit) {}

  // Takes the `count` bytes, 1 or more, that a read has just put at
  // `block`; returns where the next read puts its bytes, or nullptr to read
  // no more.
  char* Take(char* block, std::size_t count) {
    if (count == kBlockSize && limit_ - size_ >= count && !HoldsLineStop(block)) {
      size_ += count;
    } else {
      const char* const stop = FindLineStop(bytes_, block, block + std::min(count, limit_ - size_));
      const auto taken = static_cast<std::size_t>(stop - block);
      size_ += taken;
      if (taken != count) {
        stream_.PutBack(stop, count - taken);
        return nullptr;
      }
    }
    return capacity_ - size_ >= kBlockSize && size_ != limit_ ? bytes_ + size_ : nullptr;
  }

  // The line's size so far.
  std::size_t Size() const { return size_; }

 private:
  InputStream& stream_;
  char* bytes_;
  std::size_t size_;
  std::size_t capacity_;
  std::size_t limit_;
};

// Puts the `count` bytes at `bytes`, the rest of a block, in the buffer, as
// a refill puts a block there.
void InputStream::PutBack(const char* bytes, std::size_t count) {
  std::memcpy(buffer_ + kCarryRoom, bytes, count);
  position_ = kCarryRoom;
  EndBlock(count);
}

// The line read's blocks, read straight into the text at `bytes`, which
// holds `size` bytes, has room for `capacity`, at least a block more, and
// may hold `limit`, more than `size`, while the buffer is empty; returns the
// line's size.
std::size_t InputStream::ReadLineBlocks(char* bytes, std::size_t size, std::size_t capacity,
                                        std::size_t limit) {
  LineBlocks taker(*this, bytes, size, capacity, limit);
  Delivered(ReadBlocks(bytes + size, taker));
  return taker.Size();
}

void InputStream::FinishLine() {
  while (Peek() >= 0) {
    const char* const end = buffer_ + length_;
    const char* const stop = FindLineStop(buffer_, buffer_ + position_, end);
    position_ = static_cast<std::size_t>(stop - buffer_);
    if (stop == end) continue;
    // A CR is passed over; a 0x1A is left for Peek, which ends the input.
    if (*stop == '\r') ++position_;
    if (*stop == '\n') {
      ++position_;
      return;
    }
  }
}

OutputStream::OutputStream(ByteSink& sink) : sink_(sink), isConsole_(sink.IsConsole()) {}

// Performance-critical: pairmask's sentence (bench/programs). Whole blocks
// go out through the buffer, so that the system copies each from memory just
// used, not from the text.
void OutputStream::WriteText(std::string_view text) {
  // After a refusal nothing more can reach the device, so nothing is kept.
  while (!text.empty() && !refused_) {
    if (length_ == 0 && text.size() >= kBlockSize) {
      const std::size_t whole = text.size() - text.size() % kBlockSize;
      for (std::size_t at = 0; at != whole && !refused_; at += kBlockSize) {
        std::memcpy(buffer_, text.data() + at, kBlockSize);
        Refuse(sink_.WriteAll(buffer_, kBlockSize));
      }
      text.remove_prefix(whole);
      continue;
    }
    const std::size_t room = kBlockSize - length_;
    const std::size_t size = std::min(room, text.size());
    std::memcpy(buffer_ + length_, text.data(), size);
    length_ += size;
    text.remove_prefix(size);
    if (length_ == kBlockSize) Flush();
  }
}

void OutputStream::WriteChar(char c) { WriteText(std::string_view(&c, 1)); }

void OutputStream::WriteInteger(std::int32_t value) {
  char digits[11];
  std::size_t start = sizeof digits;
  // Work on the magnitude as unsigned, so that the most negative value has one.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    digits[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) WriteChar('-');
  WriteText(std::string_view(digits + start, sizeof digits - start));
}

void OutputStream::WriteLineEnd() { WriteText("\r\n"); }

void OutputStream::EndStatement() {
  if (isConsole_) Flush();
}

void OutputStream::Flush() {
  const std::size_t length = std::exchange(length_, 0);
  if (length == 0 || refused_) return;
  Refuse(sink_.WriteAll(buffer_, length));
}

// The first refusal closes the stream: what reached the device stays an
// exact prefix of the output, and a device that keeps refusing is asked once.
void OutputStream::Refuse(IoError code) {
  if (!code) return;
  refused_ = true;
  SetIoError(code);
}

}  // namespace runtime
