#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

// Hands out the leading control bytes of a fuzz input, then the rest as data.
class FuzzBytes {
 public:
  // Reads the `size` bytes at `data`.
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The next byte, or 0 once all are taken, so that short inputs still run.
  std::uint8_t Take() { return position_ < size_ ? data_[position_++] : 0; }
  // Every byte not taken yet.
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_ + position_), size_ - position_);
    position_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Prints what broke an invariant and stops, so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Stops with `what` unless `condition` holds.
inline void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// `text` with every byte outside 0x20..0x7E as \xNN, for failure messages.
inline std::string Escaped(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    }
  }
  return shown;
}

}  // namespace fuzzing
