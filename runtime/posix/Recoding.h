#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "runtime/Platform.h"

// The devices that let a terminal speak its own character set while the
// streams above them keep CP866. They open everything they need when they
// are made, so that recoding never asks for memory later.
namespace runtime {

// Wraps `terminal`, which delivers text in `charset`, so that reads deliver
// CP866, at most the capacity asked; nothing when the bytes must pass as they
// are (ASCII, CP866 itself, a set iconv cannot convert, or no memory left).
std::unique_ptr<ByteSource> OpenRecodingSource(ByteSource& terminal, const char* charset);

// Wraps `terminal`, which shows text in `charset`, so that CP866 written to it
// arrives in that set; nothing when the bytes must pass as they are.
std::unique_ptr<ByteSink> OpenRecodingSink(ByteSink& terminal, const char* charset);

// `text` in `charset` as CP866 in `buffer`, of `size` bytes, each character
// CP866 lacks as `?`; `text` itself where it passes as it is or cannot be converted.
std::string_view ToConsoleCharset(std::string_view text, const char* charset, char* buffer,
                                  std::size_t size);

}  // namespace runtime
