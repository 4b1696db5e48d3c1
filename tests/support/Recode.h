#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// `text` converted from the code page `from` to `to` by the system's iconv,
// an outside check on our own recoding; nothing when iconv cannot convert it.
std::optional<std::string> Recode(std::string_view text, const char* from, const char* to);

// The CP866 bytes of UTF-8 text, from the system's converter rather than ours.
std::string Cp866(std::string_view utf8);

}  // namespace testing_support
