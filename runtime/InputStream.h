#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/IntegerScan.h"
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

  int Peek();
  bool TakeLineRun(std::string_view& run, std::size_t room);
  bool Delivered(const ReadResult& result);
  bool Refill();
  void KeepUnread();
  void EndBlock(std::size_t count);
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
