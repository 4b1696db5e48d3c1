#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Platform.h"

namespace testing_support {

// What a device does at one chosen call, as a real device may.
struct CallFault {
  // The call disturbed, counted from 1; 0 disturbs none.
  std::size_t call = 0;
  // The refusal; none makes the call only short.
  runtime::IoError error;
  // The bytes the call still moves: a short read's size, or the part of a
  // write that goes through before its refusal.
  std::size_t moved = 0;
};

// Input from bytes in memory, handed out in reads of chosen sizes.
class MemorySource final : public runtime::ByteSource {
 public:
  // Delivers `bytes` in reads of the sizes in `chunks`, cycling through them;
  // no sizes means as much as each read asks for. Once the bytes are used up,
  // a read gives the end, or refuses with `errorAtEnd` when that is an error.
  explicit MemorySource(std::string bytes, std::vector<std::size_t> chunks = {},
                        runtime::IoError errorAtEnd = {});
  // Disturbs one read: it refuses, moving nothing, or it moves at most `fault.moved` bytes.
  void Disturb(CallFault fault) { fault_ = fault; }
  runtime::ReadResult ReadSome(char* buffer, std::size_t capacity) override;
  // How many reads were made.
  std::size_t ReadCount() const { return readCount_; }
  // Whether a read was refused.
  bool Refused() const { return refused_; }
  // How many reads came after the first refusal.
  std::size_t ReadsAfterRefusal() const { return readsAfterRefusal_; }
  // How many bytes were handed out.
  std::size_t Taken() const { return position_; }

 private:
  std::string bytes_;
  std::vector<std::size_t> chunks_;
  runtime::IoError errorAtEnd_;
  CallFault fault_;
  std::size_t position_ = 0;
  std::size_t readCount_ = 0;
  bool refused_ = false;
  std::size_t readsAfterRefusal_ = 0;
};

// Output kept in memory, every write call on its own, optionally refusing.
class MemorySink final : public runtime::ByteSink {
 public:
  // A sink that says it is a console when `console` is true.
  explicit MemorySink(bool console = false) : console_(console) {}
  // Makes every write refuse with `code` once `accepted` bytes were taken.
  void FailAfter(std::size_t accepted, runtime::IoError code);
  // Makes one write take `fault.moved` of its bytes and refuse with `fault.error`.
  void Disturb(CallFault fault) { fault_ = fault; }
  runtime::IoError WriteAll(const char* data, std::size_t size) override;
  bool IsConsole() override { return console_; }
  // All bytes written so far.
  std::string Bytes() const;
  // The written bytes, one entry a write call that was accepted.
  const std::vector<std::string>& Writes() const { return writes_; }
  // How many write calls were made.
  std::size_t WriteCount() const { return writeCount_; }
  // Whether a write was refused.
  bool Refused() const { return refused_; }
  // How many writes came after the first refusal.
  std::size_t WritesAfterRefusal() const { return writesAfterRefusal_; }

 private:
  runtime::IoError Take(const char* data, std::size_t size, std::size_t part,
                        runtime::IoError code);

  bool console_;
  std::vector<std::string> writes_;
  std::size_t accepted_ = 0;
  std::size_t failAfter_ = static_cast<std::size_t>(-1);
  runtime::IoError failCode_;
  CallFault fault_;
  std::size_t writeCount_ = 0;
  bool refused_ = false;
  std::size_t writesAfterRefusal_ = 0;
};

}  // namespace testing_support
