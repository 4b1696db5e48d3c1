/*
 * Checks how runtime errors turn into text and exceptions. The first tests compare message texts
 * with a table and whole reports with exact bytes, including what gives way when a report outgrows
 * its fixed capacity. Others replace control characters in names by question marks. The last
 * follows a pending I/O code from being set, through the exception that carries it, to being
 * cleared, and so needs to start with none pending.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Errors.h"
#include "runtime/Platform.h"
#include "tests/support/ReportMessages.h"
#include "tests/unit/PendingIoError.h"

namespace {

TEST(IoErrorMessage, AgreesWithTheTableInBothNumberings) {
  // Seeds from far outside the dense range below: a negative code, and the largest value in both
  // numberings.
  std::vector<runtime::IoError> codes = {-7, 2147483647, runtime::IoError::System(2147483647)};
  for (std::int32_t code = 0; code <= 300; ++code) {
    codes.push_back(code);
    // errno values that the table would misname were they its own codes.
    codes.push_back(runtime::IoError::System(code));
  }
  for (const runtime::IoError code : codes) {
    // The message itself carries no closing period, while the expected text does, so one is added
    // before comparing.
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
  // The offset prints as eight uppercase hex digits, zero-padded. A period is added only where a
  // non-empty message lacks one: "a.b" gains it, "Done." and ".." stay as they are, and an empty
  // message leaves an empty line.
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

TEST(ErrorReport, ANameTooLongForTheReportIsCutAndTheMessageStands) {
  const runtime::EInOutError error(106, nullptr);
  const std::string head = "Exception EInOutError in module ";
  const std::string tail = " at 0000ABCD.\r\nInvalid numeric input.\r\n\r\n";
  // The head takes 32 bytes and the tail 41, so the name gets the capacity less 73. One byte under
  // and the exact fit must survive whole; one byte over must lose just its last byte.
  const std::size_t room = runtime::ReportText::kCapacity - head.size() - tail.size();
  for (const std::size_t length : {room - 1, room, room + 1, std::size_t{3000}}) {
    const std::string module(length, 'n');
    EXPECT_EQ(runtime::ErrorReport(error, module, 0xABCD).View(),
              head + module.substr(0, room) + tail)
        << "a name of " << length << " bytes";
  }
  // The name is cut before any other part, and the line ends stand even
  // where a message alone would fill the report.
  const runtime::Exception full(std::string(2000, 'm'), nullptr);
  const runtime::ReportText text = runtime::ErrorReport(full, std::string(3000, 'n'), 0);
  const std::string_view report = text.View();
  EXPECT_EQ(report.size(), runtime::ReportText::kCapacity);
  // The two spaces after "module" are what remains around a name cut down to nothing.
  EXPECT_TRUE(report.starts_with("Exception Exception in module  at 00000000.\r\nmmm"));
  EXPECT_TRUE(report.ends_with("mmm.\r\n\r\n"));
}

TEST(ReplaceControls, ShowsEachControlCharacterAsAQuestionMark) {
  struct Row {
    std::string name;
    bool utf8;
    std::string expected;
  };
  // All 32 values from NUL to 0x1F; with 0x7F added, a row expects 33, that is 0x21, question
  // marks.
  std::string c0;
  for (int value = 0; value < 0x20; ++value) c0 += static_cast<char>(value);
  const Row rows[] = {
      {"rootmax", true, "rootmax"},
      {c0 + "\x7f", false, std::string(0x21, '?')},
      {c0 + "\x7f", true, std::string(0x21, '?')},
      {"\x1b]0;title\x07\x1b[2J\r\nforged", true, "?]0;title??[2J??forged"},
      // The C1 controls, C2 80 to C2 9F in UTF-8, are one `?` each.
      {"a\xc2\x80\xc2\x9b"
       "2J\xc2\x9f",
       true, "a??2J?"},
      {"\xc2\xa0\xc2\x7f\xc3\x80\xd0\xbf", true, "\xc2\xa0\xc2?\xc3\x80\xd0\xbf"},
      {"\xc2", true, "\xc2"},
      // In another set those bytes are letters (CP1251's Ђ, KOI8-R's boxes).
      {"a\xc2\x80\xc2\x9b", false, "a\xc2\x80\xc2\x9b"},
      {"", true, ""},
  };
  for (const Row& row : rows) {
    char buffer[64];
    EXPECT_EQ(runtime::ReplaceControls(row.name, row.utf8, buffer, sizeof buffer), row.expected)
        << "name " << testing::PrintToString(row.name) << (row.utf8 ? " in UTF-8" : "");
  }
}

TEST(ReplaceControls, WorksInPlaceAndCutsWhereTheRoomEnds) {
  // Source and destination are the same 8 bytes. Each two-byte C1 control shrinks to one `?`, so
  // the result is 6 bytes long.
  std::string name =
      "a\xc2\x9b\x1b"
      "b\xc2\x85\x7f";
  EXPECT_EQ(runtime::ReplaceControls(name, true, name.data(), name.size()), "a??b??");
  // Three bytes hold `?`, `n` and the `?` for C2 9B; `x` is dropped. No room is left for a
  // terminator, so the length comes from the returned value.
  char buffer[3];
  EXPECT_EQ(runtime::ReplaceControls("\rn\xc2\x9bx", true, buffer, sizeof buffer), "?n?");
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
  // Raising the error also consumed the code, so a second check must stay silent.
  EXPECT_EQ(runtime::TakeIoError(), 0);
  EXPECT_NO_THROW(runtime::CheckIo(&marker));
}

}  // namespace
