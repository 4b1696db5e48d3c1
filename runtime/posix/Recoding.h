#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "runtime/Platform.h"
#include "runtime/Recoding.h"

// The recoding devices of runtime/Recoding.h on glibc's iconv, which knows
// every set a POSIX locale may name.
namespace runtime {

// Opens iconv's conversion from `from` to `to`; nothing where iconv lacks one.
std::unique_ptr<CharsetConverter> OpenIconvConverter(const char* to, const char* from);

// OpenRecodingSource on iconv.
std::unique_ptr<ByteSource> OpenRecodingSource(ByteSource& terminal, const char* charset);

// OpenRecodingSink on iconv.
std::unique_ptr<ByteSink> OpenRecodingSink(ByteSink& terminal, const char* charset);

// ToConsoleCharset on iconv.
std::string_view ToConsoleCharset(std::string_view text, const char* charset, char* buffer,
                                  std::size_t size);

}  // namespace runtime
