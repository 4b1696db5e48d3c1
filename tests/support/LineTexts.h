#pragma once

#include <cstddef>
#include <string>

#include "shared/ByteString.h"

namespace testing_support {

// A text that never has room to spare, so that each of a line's appends
// grows it: the line read must fill it as it fills a text with room, byte
// for byte.
struct RoomlessText {
  // The text's bytes.
  std::string bytes = "garbage";

  // Empties the text.
  void clear() { bytes.clear(); }
  // Appends the `size` bytes at `data`.
  void append(const char* data, std::size_t size) { bytes.append(data, size); }
  // The number of bytes.
  std::size_t size() const { return bytes.size(); }
};

// A ByteString holding `text`, with room for `room` bytes.
ByteString RoomyByteString(const std::string& text, std::size_t room);

// A std::string holding `text`, with room for `room` bytes.
std::string RoomyString(const std::string& text, std::size_t room);

// The bytes of a text of any of these kinds, to compare and show.
inline std::string TextBytes(const std::string& text) { return text; }
// The bytes of a text of any of these kinds, to compare and show.
inline std::string TextBytes(const ByteString& text) {
  return std::string(text.begin(), text.end());
}
// The bytes of a text of any of these kinds, to compare and show.
inline std::string TextBytes(const RoomlessText& text) { return text.bytes; }

}  // namespace testing_support
