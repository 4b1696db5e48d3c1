#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "Verdict.h"

namespace e2e {

// A broken case for the Windows call `call` that failed with the last error.
BrokenCase WindowsFailure(std::string_view call);

// `path` in UTF-8, for messages.
std::string Utf8(const std::filesystem::path& path);

}  // namespace e2e
