/*
 * Logs how reads and writes interleave, noting the totals before forwarding each call, so an entry
 * leaves out that call's own effect and refused calls are noted too.
 */
#include "tests/support/WatchedDevices.h"

#include <cstddef>

namespace testing_support {

runtime::ReadResult WatchedSource::ReadSome(char* buffer, std::size_t capacity) {
  outputBefore_.push_back(sink_.Bytes().size());
  return source_.ReadSome(buffer, capacity);
}

runtime::IoError WatchedSink::WriteAll(const char* data, std::size_t size) {
  outputBefore_.push_back(sink_.Bytes().size());
  readsBefore_.push_back(source_.ReadCount());
  return sink_.WriteAll(data, size);
}

}  // namespace testing_support
