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

runtime::ReadResult MemorySource::Read(char* buffer, std::size_t capacity) {
  std::size_t size = capacity;
  if (!chunks_.empty())
    size = std::min(size, std::max<std::size_t>(1, chunks_[readCount_ % chunks_.size()]));
  ++readCount_;
  size = std::min(size, bytes_.size() - position_);
  if (size == 0) {
    refused_ = refused_ || static_cast<bool>(errorAtEnd_);
    return {0, errorAtEnd_};
  }
  std::memcpy(buffer, bytes_.data() + position_, size);
  position_ += size;
  return {size, 0};
}

void MemorySink::FailAfter(std::size_t accepted, runtime::IoError code) {
  failAfter_ = accepted;
  failCode_ = code;
}

runtime::IoError MemorySink::Write(const char* data, std::size_t size) {
  if (accepted_ + size > failAfter_) {
    // Like a system write, the part that fits goes through before the refusal.
    const std::size_t part = failAfter_ - accepted_;
    if (part > 0) writes_.emplace_back(data, part);
    accepted_ = failAfter_;
    refused_ = refused_ || static_cast<bool>(failCode_);
    return failCode_;
  }
  writes_.emplace_back(data, size);
  accepted_ += size;
  return {};
}

std::string MemorySink::Bytes() const {
  std::string all;
  for (const std::string& write : writes_) all += write;
  return all;
}

}  // namespace testing_support
