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

}  // namespace fuzzing
