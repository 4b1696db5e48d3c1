#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/Platform.h"

namespace runtime {

// The size of each stream's buffer, and so of every transfer to the system.
inline constexpr std::size_t kStreamBufferSize = 128;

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
  // Replaces `text`, a std::string or anything with its clear() and
  // append(data, size), with the rest of the line, at most `limit` bytes of it.
  template <typename Text>
  void ReadLine(Text& text, std::size_t limit) {
    text.clear();
    std::size_t taken = 0;
    bool goesOn = true;
    while (goesOn) {
      std::string_view run;
      goesOn = TakeLineRun(run, limit - taken);
      text.append(run.data(), run.size());
      taken += run.size();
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

  int Peek();
  bool TakeLineRun(std::string_view& run, std::size_t room);
  bool Refill();
  bool RefillKeeping();
  void MarkBlockEnd();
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
  char buffer_[kCarryRoom + kStreamBufferSize + kLoadRoom] = {};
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
  ByteSink& sink_;
  char buffer_[kStreamBufferSize];
  std::size_t length_ = 0;
  bool isConsole_;
  bool refused_ = false;
};

}  // namespace runtime
