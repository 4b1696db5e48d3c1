#include "runtime/Streams.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Errors.h"

namespace runtime {
namespace {

// The longest integer token; the rest of a longer one starts the next token.
constexpr std::size_t kMaxTokenLength = 32;
constexpr char kEndOfInput = '\x1A';
// Every byte up to the blank separates integer tokens.
constexpr int kHighestSeparator = 0x20;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Strips the hexadecimal prefix "$", "x", "X", "0x" or "0X", if there is one.
bool StripHexPrefix(std::string_view& digits) {
  if (!digits.empty() && (digits[0] == '$' || digits[0] == 'x' || digits[0] == 'X')) {
    digits.remove_prefix(1);
    return true;
  }
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    return true;
  }
  return false;
}

bool ParseHex(std::string_view digits, bool negative, std::int32_t& value) {
  if (digits.empty()) return false;
  std::uint32_t pattern = 0;
  int significant = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return false;
    if (pattern != 0 || digit != 0) ++significant;
    if (significant > 8) return false;
    pattern = pattern << 4 | static_cast<std::uint32_t>(digit);
  }
  // The digits are a 32-bit two's-complement pattern; the sign negates it.
  value = static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  return true;
}

bool ParseDecimal(std::string_view digits, bool negative, std::int32_t& value) {
  if (digits.empty()) return false;
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t magnitude = 0;
  for (const char c : digits) {
    if (!IsDecimalDigit(c)) return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > limit) return false;
  }
  value = static_cast<std::int32_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

bool ParseInteger(std::string_view token, std::int32_t& value) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  if (StripHexPrefix(token)) return ParseHex(token, negative, value);
  return ParseDecimal(token, negative, value);
}

// The first LF, CR or 0x1A in [begin, end), or `end`: the bytes at which a
// line read stops copying. It tests eight bytes at a time, since most lines
// are long runs of plain text.
const char* FindLineStop(const char* begin, const char* end) {
  static_assert(std::endian::native == std::endian::little, "byte k is bits 8k..8k+7");
  constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
  // The high bit of each zero byte of x, exactly: no carry crosses a byte.
  const auto zeroBytes = [](std::uint64_t x) {
    constexpr std::uint64_t kLow7 = kEveryByte * 0x7F;
    return ~(((x & kLow7) + kLow7) | x) & (kEveryByte * 0x80);
  };
  const char* at = begin;
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t stops = zeroBytes(word ^ (kEveryByte * '\n')) |
                                zeroBytes(word ^ (kEveryByte * '\r')) |
                                zeroBytes(word ^ (kEveryByte * kEndOfInput));
    if (stops != 0) return at + std::countr_zero(stops) / 8;
  }
  while (at != end && *at != '\n' && *at != '\r' && *at != kEndOfInput) ++at;
  return at;
}

// Collects a line of any length in linear time. Past the first piece the
// text is kept in pieces of fixed size, so that joining them at the end
// needs at most the finished line's size again, not the doubling of one
// growing string.
class LineBuilder {
 public:
  void Append(const char* data, std::size_t size) {
    if (size == 0) return;
    if (pieces_.empty() || pieces_.back().size() >= kPieceSize) {
      pieces_.emplace_back();
      if (pieces_.size() > 1) pieces_.back().reserve(kPieceSize + kStreamBufferSize);
    }
    pieces_.back().append(data, size);
  }

  void MoveTo(std::string& text) {
    text.clear();
    if (pieces_.size() == 1) {
      text = std::move(pieces_.front());
      return;
    }
    std::size_t total = 0;
    for (const std::string& piece : pieces_) total += piece.size();
    text.reserve(total);
    for (std::string& piece : pieces_) {
      text += piece;
      std::string().swap(piece);
    }
  }

 private:
  static constexpr std::size_t kPieceSize = std::size_t{1} << 20;
  std::vector<std::string> pieces_;
};

}  // namespace

InputStream::InputStream(ByteSource& source) : source_(source) {}

bool InputStream::Refill() {
  const ReadResult result = source_.Read(buffer_, kStreamBufferSize);
  // A refused read ends the input for good, as the physical end does.
  if (result.error) SetIoError(result.error);
  if (result.error || result.count == 0) {
    ended_ = true;
    return false;
  }
  position_ = 0;
  length_ = std::min(result.count, kStreamBufferSize);
  return true;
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
    const char* at = begin;
    // 0x1A is below the highest separator, so it ends a token too.
    while (at != end && static_cast<unsigned char>(*at) > kHighestSeparator) ++at;
    const auto run = static_cast<std::size_t>(at - begin);
    std::memcpy(token + length, begin, run);
    length += run;
    position_ += run;
    if (at != bufferEnd) break;
  }
  return length;
}

std::int32_t InputStream::ReadInteger() {
  if (!SkipSeparators()) return 0;
  char token[kMaxTokenLength];
  const std::size_t length = TakeToken(token);
  std::int32_t value = 0;
  if (!ParseInteger(std::string_view(token, length), value)) {
    SetIoError(io_code::kInvalidNumericInput);
    return 0;
  }
  return value;
}

void InputStream::ReadLine(std::string& text, std::size_t limit) {
  LineBuilder line;
  std::size_t taken = 0;
  while (Peek() >= 0) {
    const char* const begin = buffer_ + position_;
    const char* const bufferEnd = buffer_ + length_;
    const char* const end = begin + std::min(length_ - position_, limit - taken);
    const char* const stop = FindLineStop(begin, end);
    const auto run = static_cast<std::size_t>(stop - begin);
    line.Append(begin, run);
    taken += run;
    position_ += run;
    if (stop == bufferEnd) continue;
    if (*stop == '\r') {
      // A CR is never text: alone it is dropped, before LF it is the line end.
      ++position_;
      continue;
    }
    // A line feed or a full text: what follows stays unread. A 0x1A is
    // left for Peek, which ends the input on it.
    if (*stop != kEndOfInput) break;
  }
  line.MoveTo(text);
}

void InputStream::FinishLine() {
  while (Peek() >= 0) {
    const char* const end = buffer_ + length_;
    const char* const stop = FindLineStop(buffer_ + position_, end);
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

void OutputStream::WriteText(std::string_view text) {
  // After a refusal nothing more can reach the device, so nothing is kept.
  while (!text.empty() && !refused_) {
    const std::size_t room = kStreamBufferSize - length_;
    const std::size_t size = std::min(room, text.size());
    std::memcpy(buffer_ + length_, text.data(), size);
    length_ += size;
    text.remove_prefix(size);
    if (length_ == kStreamBufferSize) Flush();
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

// The first refusal closes the stream: what reached the device stays an
// exact prefix of the output, and a device that keeps refusing is asked once.
void OutputStream::Flush() {
  const std::size_t length = std::exchange(length_, 0);
  if (length == 0 || refused_) return;
  const IoError code = sink_.Write(buffer_, length);
  if (!code) return;
  refused_ = true;
  SetIoError(code);
}

}  // namespace runtime
