#include "tests/support/ReportMessages.h"

#include <string>

namespace testing_support {

std::string ExpectedMessage(runtime::IoError error) {
  const std::string number = "I/O error " + std::to_string(error.Code()) + ".";
  // A system's own number is told as the number, whatever the table says of it.
  if (error.IsSystem()) return number;
  switch (error.Code()) {
    case 2:
      return "File not found.";
    case 3:
      return "Invalid filename.";
    case 4:
      return "Too many open files.";
    case 5:
      return "File access denied.";
    case 100:
      return "Read beyond end of file.";
    case 101:
      return "Disk full.";
    case 106:
      return "Invalid numeric input.";
    default:
      return number;
  }
}

}  // namespace testing_support
