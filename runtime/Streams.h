#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
  std::size_t ReadIntegers(std::int32_t* values, std::size_t count);
  // Replaces `text`, a std::string or a ByteString, with the rest of the line,
  // at most `limit` bytes of it. Performance-critical: pairmask's sentence
  // (bench/programs). Blocks that the text has room for are read straight
  // into it; what follows a stop byte or the limit goes back to the buffer,
  // for the same steps as a block read there.
  template <typename Text>
  void ReadLine(Text& text, std::size_t limit) {
    text.clear();
    bool goesOn = true;
    while (goesOn) {
      const std::size_t size = text.size();
      if (position_ == length_ && !ended_ && limit != size &&
          text.capacity() - size >= kBlockSize) {
        OverwriteTail(text, text.capacity(), [&](char* bytes, std::size_t capacity) {
          return ReadLineBlocks(bytes, size, capacity, limit);
        });
        goesOn = !ended_;
      } else {
        std::string_view run;
        goesOn = TakeLineRun(run, limit - size);
        text.append(run.data(), run.size());
      }
    }
  }
  // Discards input up to and including the next line feed.
  void FinishLine();

 private:
  // What a look at the 16 bytes at the read position found.
  enum class Scan {
    kRead,      // a whole token, now read
    kCarry,     // the unread bytes run out before a token has ended
    kElsewise,  // anything else, for the general path
  };

  // Bytes before the block slot, where a token cut by the block's end is put
  // in front of the next block, to be read there in one piece.
  static constexpr std::size_t kCarryRoom = 16;
  // Bytes after the block slot, so that 16 bytes load from any position.
  static constexpr std::size_t kLoadRoom = 16;

  // Sets `text` to `count` bytes, its first ones kept, and then to as many
  // as `operation` returns, after it has written the rest at (data, count).
  template <typename Text, typename Operation>
  static void OverwriteTail(Text& text, std::size_t count, Operation operation) {
    if constexpr (requires { text.resize_and_overwrite(count, operation); }) {
      text.resize_and_overwrite(count, operation);
    } else {
      text.resize(count);
      text.resize(operation(text.data(), count));
    }
  }

  class LineBlocks;
  class ElementBlocks;

  // Reads a block at a time, the first at `at`, and hands each read's bytes
  // to `taker`, until it wants no more (the last read's result is returned)
  // or a read gives the end or a refusal (its result is returned).
  template <typename Taker>
  ReadResult ReadBlocks(char* at, Taker& taker) {
    for (;;) {
      const ReadResult result = source_.ReadSome(at, kBlockSize);
      if (result.error || result.count == 0) return result;
      at = taker.Take(at, std::min(result.count, kBlockSize));
      if (at == nullptr) return result;
    }
  }

  int Peek();
  void PutBack(const char* bytes, std::size_t count);
  bool TakeLineRun(std::string_view& run, std::size_t room);
  std::size_t ReadLineBlocks(char* bytes, std::size_t size, std::size_t capacity,
                             std::size_t limit);
  bool Delivered(const ReadResult& result);
  bool Refill();
  bool RefillKeeping();
  void KeepUnread();
  bool ReadBlockTokens(std::int32_t* values, std::size_t count, std::size_t& read);
  void EndBlock(std::size_t count);
  std::int32_t FinishInteger(Scan scan, std::int32_t value);
  std::size_t ReadBlockIntegers(std::int32_t* values, std::size_t count);
  std::int32_t ReadRest();
  std::int32_t ReadIntegerOnwards(Scan scan);
  bool SkipSeparators();
  Scan ScanShortInteger(std::int32_t& value);
  std::int32_t ReadLongInteger();
  std::size_t TakeToken(char* token);

  ByteSource& source_;
  // Each block is read to offset kCarryRoom.
  char buffer_[kCarryRoom + kBlockSize + kLoadRoom] = {};
  std::size_t position_ = kCarryRoom;
  std::size_t length_ = kCarryRoom;
  bool ended_ = false;
};

// A buffered text output stream; failures are left as the pending I/O error,
// and after a refused write the stream writes nothing more.
class OutputStream {
 public:
  // A stream that writes to `sink` whenever its buffer fills.
  explicit OutputStream(ByteSink& sink);
  // Appends bytes as they are.
  void WriteText(std::string_view text);
  // Appends one byte.
  void WriteChar(char c);
  // Appends a signed integer in decimal.
  void WriteInteger(std::int32_t value);
  // Appends CR LF.
  void WriteLineEnd();
  // Ends a write statement: a console gets the buffer now, a file or pipe later.
  void EndStatement();
  // Hands whatever is buffered to the system.
  void Flush();

 private:
  void Refuse(IoError code);

  ByteSink& sink_;
  char buffer_[kBlockSize];
  std::size_t length_ = 0;
  bool isConsole_;
  bool refused_ = false;
};

}  // namespace runtime
