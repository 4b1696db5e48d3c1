#pragma once

#include "shared/UTypes.h"

namespace pairmask {

// Masks with "*" the earlier word of every pair of neighbouring words whose
// first bytes are neighbouring CP866 or ASCII letters; the length stays.
void MaskPairs(ByteString& Sentence);

}  // namespace pairmask
