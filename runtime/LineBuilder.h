#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace runtime {

// Collects a line of any length in linear time. Its first piece is a string
// that becomes the line itself when it is all; past it the text goes into
// pieces of a fixed size, so that joining them at the end needs at most the
// finished line's size again, not the doubling of one growing string. Each
// later piece is aligned to its size, which lets the system back it with one
// large page instead of faulting it in a small page at a time.
class LineBuilder {
 public:
  // The size of each piece past the first: a large page on the systems that
  // offer them on request.
  static constexpr std::size_t kPieceSize = std::size_t{2} << 20;

  // Adds `size` bytes at `data` to the line; a line read calls it once a
  // block, so it stays in the caller.
  void Append(const char* data, std::size_t size) {
    if (pieces_.empty() && head_.size() + size <= kPieceSize) {
      head_.append(data, size);
      return;
    }
    while (size != 0) {
      if (pieces_.empty() || filled_ == kPieceSize) {
        pieces_.push_back(NewPiece());
        filled_ = 0;
      }
      const std::size_t part = std::min(size, kPieceSize - filled_);
      std::memcpy(pieces_.back().get() + filled_, data, part);
      filled_ += part;
      data += part;
      size -= part;
    }
  }

  // Replaces `text` with the line, giving up the pieces as it goes.
  void MoveTo(std::string& text);

 private:
  // Frees a piece as it was allocated, aligned to its size.
  struct PieceDelete {
    void operator()(char* piece) const { ::operator delete[](piece, std::align_val_t{kPieceSize}); }
  };
  // One piece of kPieceSize bytes.
  using Piece = std::unique_ptr<char[], PieceDelete>;

  // A new piece, aligned to its size and advised for a large page.
  static Piece NewPiece();

  std::string head_;
  std::vector<Piece> pieces_;
  // How much of the last piece holds text.
  std::size_t filled_ = 0;
};

}  // namespace runtime
