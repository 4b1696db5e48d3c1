/*
 * Checks that the locations named in error reports fall inside a program's code. CodeSections
 * reads the executable once, going from the DOS header to the NT headers to the section table, and
 * keeps the address range of each code section. HoldLocations then tests the offsets that
 * ReportLocations finds in the output against those ranges.
 */
#include "Image.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "Failure.h"
#include "Handles.h"

namespace e2e {

namespace {

constexpr std::size_t kLocationDigits = 8;

// The value of an uppercase hex digit, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The structure of type T at `offset` of `image`; a file too short breaks the case.
template <typename T>
T At(const std::string& image, std::size_t offset) {
  if (offset + sizeof(T) > image.size()) throw BrokenCase("the executable is cut short");
  T value;
  // Copied, not cast, since the offset need not be aligned for T.
  std::memcpy(&value, image.data() + offset, sizeof value);
  return value;
}

}  // namespace

CodeSections::CodeSections(const std::filesystem::path& program) {
  const std::string image = ReadBack(OpenForReading(program));
  const auto dos = At<IMAGE_DOS_HEADER>(image, 0);
  const auto headers = static_cast<std::size_t>(dos.e_lfanew);
  const auto nt = At<IMAGE_NT_HEADERS64>(image, headers);
  if (dos.e_magic != IMAGE_DOS_SIGNATURE || nt.Signature != IMAGE_NT_SIGNATURE) {
    throw BrokenCase(Utf8(program) + " is no PE executable");
  }
  // The section table follows the optional header, whose size the file itself states.
  const std::size_t table =
      headers + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
  for (std::size_t i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
    const auto section = At<IMAGE_SECTION_HEADER>(image, table + i * sizeof(IMAGE_SECTION_HEADER));
    if ((section.Characteristics & IMAGE_SCN_CNT_CODE) == 0) continue;
    // An address of 0x1000 and a size of 0x234 give [0x1000, 0x1234): 0x1233 is inside, 0x1234 is
    // not.
    ranges_.push_back({section.VirtualAddress, section.VirtualAddress + section.Misc.VirtualSize});
  }
  if (ranges_.empty()) throw BrokenCase(Utf8(program) + " has no code section");
}

bool CodeSections::Holds(std::uint32_t offset) const {
  return std::any_of(ranges_.begin(), ranges_.end(), [&](const Range& range) {
    return offset >= range.start && offset < range.end;
  });
}

bool CodeSections::HoldLocations(std::string_view bytes) const {
  bool inside = true;
  for (const std::uint32_t offset : ReportLocations(bytes)) {
    // The loop goes on after a miss so that each one is printed; text without locations passes.
    if (Holds(offset)) continue;
    std::printf("the report's location %08X lies outside the program's code\n",
                static_cast<unsigned>(offset));
    inside = false;
  }
  return inside;
}

std::vector<std::uint32_t> ReportLocations(std::string_view bytes) {
  constexpr std::string_view kBefore = " at ";
  std::vector<std::uint32_t> locations;
  // Searching on from the next byte finds overlapping matches: in " at at 0000ABCD." the first is
  // rejected and the second, 3 bytes on, counts.
  for (std::size_t at = bytes.find(kBefore); at != std::string_view::npos;
       at = bytes.find(kBefore, at + 1)) {
    const std::size_t digits = at + kBefore.size();
    if (digits + kLocationDigits >= bytes.size() || bytes[digits + kLocationDigits] != '.')
      continue;
    std::uint32_t value = 0;
    bool hex = true;
    for (std::size_t i = digits; i < digits + kLocationDigits && hex; ++i) {
      const int digit = HexValue(bytes[i]);
      hex = digit >= 0;
      // A bad digit spoils the value, but hex is then false, which ends the loop and drops it.
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    if (hex) locations.push_back(value);
  }
  return locations;
}

}  // namespace e2e
