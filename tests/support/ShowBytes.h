#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "runtime/Platform.h"

namespace testing_support {

// `bytes` in double quotes, with every byte outside printable ASCII, and the
// backslash and the quote, as \xNN, so that a failure names its exact input.
std::string ShowBytes(std::string_view bytes);

// `bytes` as hex pairs apart by blanks, so that a failure names the exact input.
std::string Hex(std::string_view bytes);

}  // namespace testing_support

namespace runtime {

// Shows an I/O error in a failure message as its number, marked when it is the system's.
void PrintTo(IoError error, std::ostream* out);

}  // namespace runtime
