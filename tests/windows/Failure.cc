/*
 * Builds the texts of failures: the last error's number, and paths as UTF-8.
 */
#include "Failure.h"

#include <windows.h>

#include <string>

namespace e2e {

BrokenCase WindowsFailure(std::string_view call) {
  // Read first, since later calls may overwrite it.
  const DWORD error = GetLastError();
  return BrokenCase(std::string(call) + " failed with error " + std::to_string(error));
}

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace e2e
