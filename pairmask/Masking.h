#pragma once

#include <cstddef>

#include "shared/UTypes.h"

namespace pairmask {

// Masks with "*" the earlier word of every pair of neighbouring words whose
// first bytes are neighbouring CP866 or ASCII letters; the length stays. The
// tests and the fuzzer compare it with the plain model of these rules,
// testing_support::ReferenceMask (tests/support/ReferenceMask.h).
void MaskPairs(ByteString& Sentence);

// MaskPairs in `pieces` pieces of whole 4 KiB chunks (at most 8, and no more
// than there are chunks), each on a thread of its own, the way MaskPairs
// takes a long sentence; the tests choose the pieces' seams with it.
void MaskPairsInPieces(ByteString& Sentence, std::size_t pieces);

}  // namespace pairmask
