#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

// Where an error report may say its error was raised: inside the program's
// own code, as an offset from the image's load address.
namespace e2e {

// The code sections of a program's image, read from its file.
class CodeSections {
 public:
  // Reads the section table of the executable `program`.
  explicit CodeSections(const std::filesystem::path& program);

  // Whether every report location in `bytes` ("at XXXXXXXX.") lies in a code
  // section; prints each that does not.
  bool HoldLocations(std::string_view bytes) const;

 private:
  // One section's offsets from the load address: [start, end).
  struct Range {
    std::uint32_t start;
    std::uint32_t end;
  };

  bool Holds(std::uint32_t offset) const;

  std::vector<Range> ranges_;
};

// The location of every report in `bytes`: the 8 uppercase hex digits of
// each " at XXXXXXXX.".
std::vector<std::uint32_t> ReportLocations(std::string_view bytes);

}  // namespace e2e
