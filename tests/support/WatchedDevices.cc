/*
 * Records how far the devices had got, then forwards the call.
 */
#include "tests/support/WatchedDevices.h"

#include <cstddef>

namespace testing_support {

runtime::ReadResult WatchedSource::Read(char* buffer, std::size_t capacity) {
  outputBefore_.push_back(sink_.Bytes().size());
  return source_.Read(buffer, capacity);
}

runtime::IoError WatchedSink::Write(const char* data, std::size_t size) {
  // Both lists grow together, so equal indexes describe the same write.
  outputBefore_.push_back(sink_.Bytes().size());
  readsBefore_.push_back(source_.ReadCount());
  return sink_.Write(data, size);
}

}  // namespace testing_support
