#pragma once

#include "shared/UTypes.h"

namespace pairmask {

// Masks with "*" the earlier word of every pair of neighbouring words whose
// first bytes are neighbouring CP866 or ASCII letters; the length stays. The
// tests and the fuzzer compare it with the plain model of these rules,
// testing_support::ReferenceMask (tests/support/ReferenceMask.h).
void MaskPairs(ByteString& Sentence);

}  // namespace pairmask
