#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Errors.h"

namespace {

TEST(IoErrorMessage, Table) {
  struct Row {
    std::int32_t code;
    std::string expected;
  };
  const Row rows[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {0, "I/O error 0"},
      {1, "I/O error 1"},
      {32, "I/O error 32"},
      {102, "I/O error 102"},
      {103, "I/O error 103"},
      {104, "I/O error 104"},
      {105, "I/O error 105"},
      {-7, "I/O error -7"},
      {2147483647, "I/O error 2147483647"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(runtime::IoErrorMessage(row.code), row.expected) << "code " << row.code;
  }
}

TEST(IoErrorMessage, SystemNumbersAreToldAsNumbers) {
  // errno values that the table would misname were they its own codes.
  for (const std::int32_t number : {2, 3, 4, 5, 21, 100, 101, 104, 105, 106}) {
    EXPECT_EQ(runtime::IoErrorMessage(runtime::IoError::System(number)),
              "I/O error " + std::to_string(number))
        << "errno " << number;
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

TEST(CheckIo, RaisesThePendingCodeOnceAndClearsIt) {
  runtime::TakeIoError();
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

TEST(CheckIo, SilentWithNothingPending) {
  runtime::TakeIoError();
  EXPECT_NO_THROW(runtime::CheckIo(nullptr));
  runtime::SetIoError(32);
  EXPECT_EQ(runtime::TakeIoError(), 32);
  EXPECT_NO_THROW(runtime::CheckIo(nullptr));
}

}  // namespace
