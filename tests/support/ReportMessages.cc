#include "tests/support/ReportMessages.h"

#include <cstdint>
#include <string>

namespace testing_support {

namespace {

// One code of the message table and the line its report carries.
struct MessageRow {
  std::int32_t code;
  const char* message;
};

// The codes that have a message of their own; every other one is told as
// its number.
constexpr MessageRow kMessages[] = {
    {2, "File not found."},          {3, "Invalid filename."},          {4, "Too many open files."},
    {5, "File access denied."},      {100, "Read beyond end of file."}, {101, "Disk full."},
    {106, "Invalid numeric input."},
};

}  // namespace

std::string ExpectedMessage(runtime::IoError error) {
  // A system's own number is told as the number, whatever the table says of it.
  if (!error.IsSystem()) {
    for (const MessageRow& row : kMessages) {
      if (row.code == error.Code()) return row.message;
    }
  }
  return "I/O error " + std::to_string(error.Code()) + ".";
}

}  // namespace testing_support
