#pragma once

#include <memory>

#include "runtime/Recoding.h"

// Conversions between UTF-8, UTF-32LE and CP866 (IBM866) of our own, for a C
// library that lacks them (Emscripten's knows no CP866): they answer as
// glibc's iconv does, byte for byte, stop for stop.
namespace runtime {

// Opens the built-in conversion from `from` to `to`, each of "UTF-8",
// "UTF-32LE" and "IBM866"; nothing for any other set, or with no memory left.
std::unique_ptr<CharsetConverter> OpenBuiltInConverter(const char* to, const char* from);

}  // namespace runtime
