/*
 * Plays input from a string and collects output as a list of writes, with refusals and short
 * transfers at set points. Both devices count a call first, then apply its fault, then move bytes.
 * A refusal sets a flag that stays set; later calls are tallied apart but still carried out.
 */
#include "tests/support/MemoryDevices.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

MemorySource::MemorySource(std::string bytes, std::vector<std::size_t> chunks,
                           runtime::IoError errorAtEnd)
    : bytes_(std::move(bytes)), chunks_(std::move(chunks)), errorAtEnd_(errorAtEnd) {}

runtime::ReadResult MemorySource::ReadSome(char* buffer, std::size_t capacity) {
  if (refused_) ++readsAfterRefusal_;
  std::size_t size = capacity;
  // A size of 0 is raised to 1, since an empty read would pass for the end of input.
  if (!chunks_.empty())
    size = std::min(size, std::max<std::size_t>(1, chunks_[readCount_ % chunks_.size()]));
  ++readCount_;
  if (readCount_ == fault_.call) {
    if (fault_.error) {
      refused_ = true;
      return {0, fault_.error};
    }
    size = std::min(size, std::max<std::size_t>(1, fault_.moved));
  }
  size = std::min(size, bytes_.size() - position_);
  if (size == 0) {
    refused_ = refused_ || static_cast<bool>(errorAtEnd_);
    return {0, errorAtEnd_};
  }
  std::memcpy(buffer, bytes_.data() + position_, size);
  position_ += size;
  return {size, {}};
}

void MemorySink::FailAfter(std::size_t accepted, runtime::IoError code) {
  failAfter_ = accepted;
  failCode_ = code;
}

runtime::IoError MemorySink::WriteAll(const char* data, std::size_t size) {
  if (refused_) ++writesAfterRefusal_;
  ++writeCount_;
  if (writeCount_ == fault_.call) return Take(data, size, fault_.moved, fault_.error);
  // With a limit of 10 and 8 bytes taken, a write of 5 passes 2 and is refused, while a write of 2
  // fits exactly and succeeds.
  if (accepted_ + size > failAfter_) return Take(data, size, failAfter_ - accepted_, failCode_);
  return Take(data, size, size, {});
}

// Like a system write, the part that fits goes through before the refusal.
runtime::IoError MemorySink::Take(const char* data, std::size_t size, std::size_t part,
                                  runtime::IoError code) {
  part = std::min(part, size);
  // A write that moves nothing leaves no entry, though it was counted.
  if (part > 0) writes_.emplace_back(data, part);
  accepted_ += part;
  refused_ = refused_ || static_cast<bool>(code);
  return code;
}

std::string MemorySink::Bytes() const {
  std::string all;
  for (const std::string& write : writes_) all += write;
  return all;
}

}  // namespace testing_support
