/*
 * Hands the collected line to a string: one that fits the head is moved across, a longer one is
 * joined in a buffer reserved once.
 */
#include "runtime/LineBuilder.h"

#include <cstddef>
#include <new>
#include <string>
#include <utility>

#include "runtime/Platform.h"

namespace runtime {

void LineBuilder::MoveTo(std::string& text) {
  text.clear();
  if (pieces_.empty()) {
    text = std::move(head_);
    return;
  }
  // Only the last piece can be partly filled.
  const std::size_t total = head_.size() + (pieces_.size() - 1) * kPieceSize + filled_;
  text.reserve(total);
  AdviseLargeBuffer(text.data(), total);
  text += head_;
  // Unlike clear(), the swap gives up the head's buffer before the pieces are copied.
  std::string().swap(head_);
  for (std::size_t k = 0; k < pieces_.size(); ++k) {
    text.append(pieces_[k].get(), k + 1 == pieces_.size() ? filled_ : kPieceSize);
    pieces_[k].reset();
  }
}

LineBuilder::Piece LineBuilder::NewPiece() {
  Piece piece(static_cast<char*>(::operator new[](kPieceSize, std::align_val_t{kPieceSize})));
  AdviseLargeBuffer(piece.get(), kPieceSize);
  return piece;
}

}  // namespace runtime
