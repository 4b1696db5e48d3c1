#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/ByteScan.h"
#include "runtime/Compiler.h"
#include "runtime/IntegerScan.h"
#include "runtime/IntegerTokens.h"
#include "runtime/Platform.h"

namespace runtime {

// A buffered text input stream; failures are left as the pending I/O error,
// and after a refused read the stream delivers nothing more.
class InputStream {
 public:
  // A stream that refills from `source` on demand.
  explicit InputStream(ByteSource& source);
  // Reads one integer token, delivering 0 at end of input or on a bad token.
  std::int32_t ReadInteger();
  // Reads into `values` as `count` calls of ReadInteger would, stopping after
  // the first that leaves an I/O error pending; returns how many it read.
  // Performance-critical: rootmax's elements (bench/programs), read a block
  // at a time (IntegerScan.h).
  std::size_t ReadIntegers(std::int32_t* values, std::size_t count);
  // Replaces `text`, a std::string or a ByteString, with the rest of the line,
  // at most `limit` bytes of it.
  template <typename Text>
  void ReadLine(Text& text, std::size_t limit) {
    text.clear();
    bool goesOn = true;
    while (goesOn) {
      // A whole block with no byte that could stop the line goes to the text
      // with one check, and is read here, not in TakeLineRun, so that one
      // return fewer stands between each read and the work on its bytes.
      // Performance-critical: 3 to 4 % of pairmask's time to /dev/null
      // (bench/programs; bench/README.md).
      while (position_ == length_ && !ended_ && limit - text.size() >= kBlockSize) {
        if (!Refill()) return;
        if (length_ - position_ != kBlockSize ||
            !byte_scan::AllAbove<kBlockSize>(buffer_ + position_, kHighestLineStop)) {
          break;
        }
        text.append(buffer_ + position_, kBlockSize);
        position_ = length_;
      }
      std::string_view run;
      goesOn = TakeLineRun(run, limit - text.size());
      text.append(run.data(), run.size());
    }
  }
  // Discards input up to and including the next line feed.
  void FinishLine();

 private:
  // Bytes before the block slot, where a token cut by the block's end is put
  // in front of the next block, to be read there whole.
  static constexpr std::size_t kCarryRoom = kSlotStart;
  // Bytes after the block slot, so that 16 bytes load from any position.
  static constexpr std::size_t kLoadRoom = byte_scan::kWidth;
  // The highest of the bytes at which a line read stops: LF, CR and 0x1A.
  static constexpr std::uint8_t kHighestLineStop = static_cast<std::uint8_t>(kEndOfInput);
  static_assert('\n' < kEndOfInput && '\r' < kEndOfInput);

  int Peek();
  bool TakeLineRun(std::string_view& run, std::size_t room);
  void EndInput(IoError error);
  void KeepUnread();

  // Whether a read delivered bytes. A refused read ends the input for good,
  // as the physical end does.
  RUNTIME_ALWAYS_INLINE bool Delivered(const ReadResult& result) {
    if (!result.error && result.count != 0) return true;
    EndInput(result.error);
    return false;
  }

  // Reads the next block into the slot, the position at its start.
  RUNTIME_ALWAYS_INLINE bool Refill() {
    const ReadResult result = source_.ReadSome(buffer_ + kCarryRoom, kBlockSize);
    if (!Delivered(result)) return false;
    position_ = kCarryRoom;
    EndBlock(std::min(result.count, kBlockSize));
    return true;
  }

  // Ends the block after its first `count` bytes, and fills the bytes after
  // it with 0xFF, which neither separates nor ends a token, so that a look
  // past the block's end never sees a token end there: a token that runs
  // into them has not ended within the block.
  RUNTIME_ALWAYS_INLINE void EndBlock(std::size_t count) {
    length_ = kCarryRoom + count;
    std::memset(buffer_ + length_, 0xFF, kLoadRoom);
  }

  bool ReadBlockTokens(std::int32_t* values, std::size_t count, std::size_t& read);
  std::size_t ReadBlockIntegers(std::int32_t* values, std::size_t count);
  std::int32_t ReadRest();
  bool SkipSeparators();
  std::size_t TakeToken(char* token);

  ByteSource& source_;
  // Each block is read to offset kCarryRoom.
  char buffer_[kCarryRoom + kBlockSize + kLoadRoom] = {};
  std::size_t position_ = kCarryRoom;
  std::size_t length_ = kCarryRoom;
  bool ended_ = false;
};

}  // namespace runtime
