/*
 * Keeps a text in one heap block, described by a pointer, a size and a capacity. An append that
 * does not fit goes through Grow, which picks a larger capacity, while reserve asks for an exact
 * one; both end in Reallocate, the only place here that obtains memory. A null pointer goes with
 * zero size and capacity, the state a move leaves behind.
 */
#include "shared/ByteString.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

ByteString::ByteString(std::string_view text) { append(text.data(), text.size()); }

ByteString::ByteString(std::size_t count, char c) {
  reserve(count);
  std::char_traits<char>::assign(data(), count, c);
  size_ = count;
}

ByteString::ByteString(ByteString&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteString& ByteString::operator=(const ByteString& other) {
  // Clearing first would lose the text on self-assignment.
  if (this != &other) {
    clear();
    append(other.data(), other.size_);
  }
  return *this;
}

ByteString& ByteString::operator=(ByteString&& other) noexcept {
  if (this != &other) {
    std::free(bytes_);
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

ByteString::~ByteString() { std::free(bytes_); }

void ByteString::reserve(std::size_t capacity) {
  if (capacity > capacity_) Reallocate(capacity);
}

void ByteString::resize(std::size_t size) {
  if (size > size_) {
    reserve(size);
    std::char_traits<char>::assign(bytes_ + size_, size - size_, '\0');
  }
  size_ = size;
}

char* ByteString::EmptyBytes() noexcept {
  static char none[1] = {};
  return none;
}

void ByteString::Grow(std::size_t more) {
  constexpr std::size_t kLeast = 64;
  // Bounds the sum so that size_ + more cannot wrap.
  if (more > std::numeric_limits<std::size_t>::max() / 2 - size_) throw std::bad_alloc();
  // Doubling keeps appends linear; a large allocation grows by remapping, so
  // what is not yet filled costs address space, not memory.
  Reallocate(std::max({size_ + more, 2 * capacity_, kLeast}));
}

void ByteString::Reallocate(std::size_t capacity) {
  void* const grown = std::realloc(bytes_, capacity);
  // A failed realloc leaves the old block valid, so the members change only after this check.
  if (grown == nullptr) throw std::bad_alloc();
  bytes_ = static_cast<char*>(grown);
  capacity_ = capacity;
}
