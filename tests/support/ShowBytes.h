#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// `bytes` in double quotes, with every byte outside printable ASCII, and the
// backslash and the quote, as \xNN, so that a failure names its exact input.
std::string ShowBytes(std::string_view bytes);

}  // namespace testing_support
