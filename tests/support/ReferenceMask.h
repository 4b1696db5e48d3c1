#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The masking of `typed` worked out from the masking rules, independently of
// MaskPairs: it lists the word starts first and then decides pair by pair.
std::string ReferenceMask(std::string_view typed);

}  // namespace testing_support
