#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

// A text of any length, one byte per character, never recoded; it is a value,
// so changing one copy never changes another. Its bytes are one allocation of
// the C library's heap, grown by realloc: the C library remaps a large one
// rather than copying it, so a line read a block at a time is held once.
class ByteString {
 public:
  // An empty text.
  ByteString() noexcept = default;
  // A copy of `text`.
  ByteString(std::string_view text);
  // A copy of the NUL-terminated `text`.
  ByteString(const char* text) : ByteString(std::string_view(text)) {}
  // A copy of `text`.
  ByteString(const std::string& text) : ByteString(std::string_view(text)) {}
  // `count` copies of `c`.
  ByteString(std::size_t count, char c);
  // A copy of `other`'s bytes, which stay its own.
  ByteString(const ByteString& other) : ByteString(std::string_view(other)) {}
  // Takes `other`'s bytes, leaving it empty.
  ByteString(ByteString&& other) noexcept;
  // Replaces the bytes with a copy of `other`'s.
  ByteString& operator=(const ByteString& other);
  // Takes `other`'s bytes, leaving it empty.
  ByteString& operator=(ByteString&& other) noexcept;
  // Gives the bytes back to the heap.
  ~ByteString();

  // The number of bytes.
  std::size_t size() const noexcept { return size_; }
  // Whether there are no bytes.
  bool empty() const noexcept { return size_ == 0; }
  // The first byte; the bytes are contiguous.
  char* data() noexcept { return bytes_ != nullptr ? bytes_ : EmptyBytes(); }
  // The first byte; the bytes are contiguous.
  const char* data() const noexcept { return bytes_ != nullptr ? bytes_ : EmptyBytes(); }
  // The byte at `index`, which is below size().
  char& operator[](std::size_t index) noexcept { return bytes_[index]; }
  // The byte at `index`, which is below size().
  const char& operator[](std::size_t index) const noexcept { return bytes_[index]; }
  // The first byte, for range loops and algorithms.
  char* begin() noexcept { return data(); }
  // Past the last byte.
  char* end() noexcept { return data() + size_; }
  // The first byte, for range loops and algorithms.
  const char* begin() const noexcept { return data(); }
  // Past the last byte.
  const char* end() const noexcept { return data() + size_; }
  // The bytes as a view, valid until the text next changes.
  operator std::string_view() const noexcept { return {data(), size_}; }

  // The number of bytes the text has room for without growing.
  std::size_t capacity() const noexcept { return capacity_; }
  // Makes room for `capacity` bytes without changing the text.
  void reserve(std::size_t capacity);
  // Cuts the text to `size` bytes or extends it with NUL bytes.
  void resize(std::size_t size);
  // Empties the text, keeping its room.
  void clear() noexcept { size_ = 0; }
  // Appends the `size` bytes at `data`, growing the room geometrically so
  // that appends of any sizes take linear time.
  void append(const char* data, std::size_t size) {
    if (size > capacity_ - size_) Grow(size);
    if (size != 0) std::char_traits<char>::copy(bytes_ + size_, data, size);
    size_ += size;
  }
  // Appends `text`.
  ByteString& operator+=(std::string_view text) {
    append(text.data(), text.size());
    return *this;
  }
  // Appends one byte.
  ByteString& operator+=(char c) {
    append(&c, 1);
    return *this;
  }
  // The bytes from `position`, at most `count` of them, as a text of their own.
  ByteString substr(std::size_t position, std::size_t count = std::string_view::npos) const {
    return ByteString(std::string_view(*this).substr(position, count));
  }

  // The bytes of `left` followed by those of `right`.
  friend ByteString operator+(ByteString left, std::string_view right) {
    left += right;
    return left;
  }
  // Whether two texts hold the same bytes.
  friend bool operator==(const ByteString& left, const ByteString& right) noexcept {
    return std::string_view(left) == std::string_view(right);
  }
  // Whether a text holds the bytes of anything that views as bytes.
  template <typename Text>
  requires(!std::same_as<Text, ByteString> &&
           std::convertible_to<const Text&, std::string_view>) friend bool
  operator==(const ByteString& left, const Text& right) noexcept {
    return std::string_view(left) == std::string_view(right);
  }

 private:
  // Where an empty text without room points: a text always has a first byte's address.
  static char* EmptyBytes() noexcept;
  // Grows the room to hold `more` bytes beyond size().
  void Grow(std::size_t more);
  // Replaces the room with one of `capacity` bytes, the text kept.
  void Reallocate(std::size_t capacity);

  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
