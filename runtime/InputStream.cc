#include "runtime/InputStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/ByteScan.h"
#include "runtime/Compiler.h"
#include "runtime/Errors.h"
#include "runtime/IntegerScan.h"
#include "runtime/IntegerTokens.h"
#include "runtime/Platform.h"

namespace runtime {
namespace {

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

}  // namespace

InputStream::InputStream(ByteSource& source) : source_(source) { EndBlock(0); }

// A refused read leaves its error pending; either way the input has ended.
void InputStream::EndInput(IoError error) {
  if (error) SetIoError(error);
  ended_ = true;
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

// Reads the whole tokens of the block, as ReadBlockIntegers does, into
// `values`, `read` of `count` of them read already; true when a token that
// the block's end cuts, or none, is left, kept for the next block.
RUNTIME_ALWAYS_INLINE bool InputStream::ReadBlockTokens(std::int32_t* values, std::size_t count,
                                                        std::size_t& read) {
  // Whatever stands before the position, a token starts there: the byte
  // before it is consumed, and is made a separator.
  buffer_[position_ - 1] = ' ';
  const BlockLook look = LookAtBlock(buffer_, position_, length_);
  const TokenRun run = ReadTokens(buffer_, look.afters, position_, values + read, count - read);
  read += run.read;
  position_ = run.end;
  // No more whole tokens: what is left is separators and perhaps a token
  // cut by the end, carried when it is short.
  if (!run.exhausted || look.endsInput || length_ - look.tail >= byte_scan::kWidth) return false;
  position_ = look.tail;
  KeepUnread();
  return true;
}

// Reads up to `count` tokens that ParseShortDecimalBefore converts, block by
// block, and stops before the first other one, where the general path then
// starts; returns how many it read. A token that the block's end cuts is
// carried in front of the next block, with the refill that the general path
// would make there, and read there; at the end of the input it is read as it
// stands. No other token can leave an error.
RUNTIME_ALWAYS_INLINE std::size_t InputStream::ReadBlockIntegers(std::int32_t* values,
                                                                 std::size_t count) {
  std::size_t read = 0;
  while (ReadBlockTokens(values, count, read)) {
    const ReadResult result = source_.ReadSome(buffer_ + kCarryRoom, kBlockSize);
    if (!Delivered(result)) {
      // The input has ended, or a read was refused, with a token begun or not.
      values[read] = ReadRest();
      return read + 1;
    }
    EndBlock(std::min(result.count, kBlockSize));
  }
  return read;
}

// The common tokens, the ones that blocks' ends cut among them, go through
// ReadBlockIntegers; any other token through ReadInteger, and then
// the common ones again. The check follows every token that could leave an
// error; one pending before the call stops it after the first token.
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
      if (!clear || (k != count && !ended_)) values[k++] = ReadInteger();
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
std::int32_t InputStream::ReadInteger() {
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

}  // namespace runtime
