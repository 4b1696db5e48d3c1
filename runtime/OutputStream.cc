#include "runtime/OutputStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "runtime/Errors.h"
#include "runtime/Platform.h"

namespace runtime {

OutputStream::OutputStream(ByteSink& sink) : sink_(sink), isConsole_(sink.IsConsole()) {}

// A long text goes out a block at a time, each copied into the buffer and
// written from there.
void OutputStream::WriteText(std::string_view text) {
  // After a refusal nothing more can reach the device, so nothing is kept.
  while (!text.empty() && !refused_) {
    const std::size_t size = std::min(kBlockSize - length_, text.size());
    std::memcpy(buffer_ + length_, text.data(), size);
    length_ += size;
    text.remove_prefix(size);
    if (length_ == kBlockSize) Flush();
  }
}

void OutputStream::WriteChar(char c) { WriteText(std::string_view(&c, 1)); }

void OutputStream::WriteInteger(std::int32_t value) {
  char digits[11];
  std::size_t start = sizeof digits;
  // Work on the magnitude as unsigned, so that the most negative value has one.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    digits[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) WriteChar('-');
  WriteText(std::string_view(digits + start, sizeof digits - start));
}

void OutputStream::WriteLineEnd() { WriteText("\r\n"); }

void OutputStream::EndStatement() {
  if (isConsole_) Flush();
}

void OutputStream::Flush() {
  const std::size_t length = std::exchange(length_, 0);
  if (length == 0 || refused_) return;
  Refuse(sink_.WriteAll(buffer_, length));
}

// The first refusal closes the stream: what reached the device stays an
// exact prefix of the output, and a device that keeps refusing is asked once.
void OutputStream::Refuse(IoError code) {
  if (!code) return;
  refused_ = true;
  SetIoError(code);
}

}  // namespace runtime
