#pragma once

#include <cstddef>
#include <vector>

#include "runtime/Platform.h"
#include "tests/support/MemoryDevices.h"

namespace testing_support {

// A source that passes each read on to `source` and notes, at each read, how
// much output `sink` had taken before it.
class WatchedSource final : public runtime::ByteSource {
 public:
  // Watches the reads of `source` against the output in `sink`.
  WatchedSource(MemorySource& source, const MemorySink& sink) : source_(source), sink_(sink) {}
  runtime::ReadResult ReadSome(char* buffer, std::size_t capacity) override;
  // The output taken before each read; one entry a read.
  const std::vector<std::size_t>& OutputBefore() const { return outputBefore_; }

 private:
  MemorySource& source_;
  const MemorySink& sink_;
  std::vector<std::size_t> outputBefore_;
};

// A sink that passes each write on to `sink` and notes, at each write, how
// much output it had taken before it and how many reads `source` had seen.
class WatchedSink final : public runtime::ByteSink {
 public:
  // Watches the writes to `sink` against the reads of `source`.
  WatchedSink(MemorySink& sink, const MemorySource& source) : sink_(sink), source_(source) {}
  runtime::IoError WriteAll(const char* data, std::size_t size) override;
  bool IsConsole() override { return sink_.IsConsole(); }
  // The output taken before each write; one entry a write.
  const std::vector<std::size_t>& OutputBefore() const { return outputBefore_; }
  // The reads made before each write; one entry a write.
  const std::vector<std::size_t>& ReadsBefore() const { return readsBefore_; }

 private:
  MemorySink& sink_;
  const MemorySource& source_;
  std::vector<std::size_t> outputBefore_;
  std::vector<std::size_t> readsBefore_;
};

}  // namespace testing_support
