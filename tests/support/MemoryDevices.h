#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Platform.h"

namespace testing_support {

// Input from bytes in memory, handed out in reads of chosen sizes.
class MemorySource final : public runtime::ByteSource {
 public:
  // Delivers `bytes` in reads of the sizes in `chunks`, cycling through them;
  // no sizes means as much as each read asks for. Once the bytes are used up,
  // a read gives the end, or refuses with `errorAtEnd` when that is not 0.
  explicit MemorySource(std::string bytes, std::vector<std::size_t> chunks = {},
                        runtime::IoError errorAtEnd = {});
  runtime::ReadResult Read(char* buffer, std::size_t capacity) override;
  // How many reads were made.
  std::size_t ReadCount() const { return readCount_; }
  // Whether a read was refused.
  bool Refused() const { return refused_; }

 private:
  std::string bytes_;
  std::vector<std::size_t> chunks_;
  runtime::IoError errorAtEnd_;
  std::size_t position_ = 0;
  std::size_t readCount_ = 0;
  bool refused_ = false;
};

// Output kept in memory, every write call on its own, optionally refusing.
class MemorySink final : public runtime::ByteSink {
 public:
  // A sink that says it is a console when `console` is true.
  explicit MemorySink(bool console = false) : console_(console) {}
  // Makes every write refuse with `code` once `accepted` bytes were taken.
  void FailAfter(std::size_t accepted, runtime::IoError code);
  runtime::IoError Write(const char* data, std::size_t size) override;
  bool IsConsole() override { return console_; }
  // All bytes written so far.
  std::string Bytes() const;
  // The written bytes, one entry a write call that was accepted.
  const std::vector<std::string>& Writes() const { return writes_; }
  // Whether a write was refused.
  bool Refused() const { return refused_; }

 private:
  bool console_;
  std::vector<std::string> writes_;
  std::size_t accepted_ = 0;
  std::size_t failAfter_ = static_cast<std::size_t>(-1);
  runtime::IoError failCode_;
  bool refused_ = false;
};

}  // namespace testing_support
