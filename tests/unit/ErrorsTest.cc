#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Errors.h"
#include "runtime/Platform.h"
#include "tests/support/ReportMessages.h"
#include "tests/unit/PendingIoError.h"

namespace {

TEST(IoErrorMessage, AgreesWithTheTableInBothNumberings) {
  std::vector<runtime::IoError> codes = {-7, 2147483647, runtime::IoError::System(2147483647)};
  for (std::int32_t code = 0; code <= 300; ++code) {
    codes.push_back(code);
    // errno values that the table would misname were they its own codes.
    codes.push_back(runtime::IoError::System(code));
  }
  for (const runtime::IoError code : codes) {
    EXPECT_EQ(runtime::IoErrorMessage(code) + ".", testing_support::ExpectedMessage(code))
        << (code.IsSystem() ? "system error " : "code ") << code.Code();
  }
}

TEST(ErrorReport, Format) {
  struct Row {
    std::shared_ptr<const runtime::Exception> error;
    std::string module;
    std::uint32_t offset;
    std::string expected;
  };
  const Row rows[] = {
      {std::make_shared<runtime::EInOutError>(106, nullptr), "rootmax", 0xABCD,
       "Exception EInOutError in module rootmax at 0000ABCD.\r\nInvalid numeric input.\r\n\r\n"},
      {std::make_shared<runtime::EInOutError>(32, nullptr), "pairmask", 0x1234abcd,
       "Exception EInOutError in module pairmask at 1234ABCD.\r\nI/O error 32.\r\n\r\n"},
      {std::make_shared<runtime::EInOutError>(101, nullptr), "rootmax", 0,
       "Exception EInOutError in module rootmax at 00000000.\r\nDisk full.\r\n\r\n"},
      {std::make_shared<runtime::Exception>("Done.", nullptr), "m", 0xFFFFFFFF,
       "Exception Exception in module m at FFFFFFFF.\r\nDone.\r\n\r\n"},
      {std::make_shared<runtime::Exception>("", nullptr), "m", 0x10,
       "Exception Exception in module m at 00000010.\r\n\r\n\r\n"},
      {std::make_shared<runtime::Exception>("a.b", nullptr), "m", 0xF,
       "Exception Exception in module m at 0000000F.\r\na.b.\r\n\r\n"},
      {std::make_shared<runtime::Exception>("..", nullptr), "m", 0x9ABCDEF0,
       "Exception Exception in module m at 9ABCDEF0.\r\n..\r\n\r\n"},
      {std::make_shared<runtime::EOutOfMemory>(nullptr), "pairmask", 0x401A2B,
       "Exception EOutOfMemory in module pairmask at 00401A2B.\r\nOut of memory.\r\n\r\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(runtime::ErrorReport(*row.error, row.module, row.offset).View(), row.expected)
        << "message \"" << row.error->what() << "\", offset " << row.offset;
  }
}

using CheckIo = unit_support::NoPendingIoError;

TEST_F(CheckIo, RaisesThePendingCodeOnceAndClearsIt) {
  const int marker = 0;
  runtime::SetIoError(106);
  runtime::SetIoError(5);
  try {
    runtime::CheckIo(&marker);
    FAIL() << "no EInOutError for a pending code";
  } catch (const runtime::EInOutError& error) {
    // The first code set is the one raised.
    EXPECT_EQ(error.Code(), 106);
    EXPECT_STREQ(error.what(), "Invalid numeric input");
    EXPECT_STREQ(error.ClassName(), "EInOutError");
    EXPECT_EQ(error.Address(), &marker);
  }
  EXPECT_EQ(runtime::TakeIoError(), 0);
  EXPECT_NO_THROW(runtime::CheckIo(&marker));
}

}  // namespace
