#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runtime/Errors.h"
#include "runtime/Streams.h"
#include "tests/support/MemoryDevices.h"
#include "tests/unit/PendingIoError.h"

namespace {

using testing_support::MemorySink;
using OutputStream = unit_support::NoPendingIoError;

// Bytes that differ from position to position, so that a reordering shows.
std::string Numbered(std::size_t size, char first = 'A') {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i)
    text[i] = static_cast<char>(first + static_cast<int>(i % 26));
  return text;
}

std::vector<std::size_t> Sizes(const MemorySink& sink) {
  std::vector<std::size_t> sizes;
  for (const std::string& write : sink.Writes()) sizes.push_back(write.size());
  return sizes;
}

TEST_F(OutputStream, FileOrPipeGetsOnlyFullBuffers) {
  MemorySink sink(false);
  runtime::OutputStream out(sink);
  std::string all;
  // Statements ending below 128 bytes leave everything buffered.
  for (const std::string& piece : {std::string("Prompt = "), Numbered(100), std::string("\r\n")}) {
    out.WriteText(piece);
    all += piece;
    out.EndStatement();
    EXPECT_TRUE(sink.Writes().empty()) << "after " << all.size() << " bytes";
  }
  out.WriteInteger(-1234567);
  all += "-1234567";
  out.EndStatement();
  EXPECT_TRUE(sink.Writes().empty()) << "after " << all.size() << " bytes";
  // The byte that fills the buffer sends it.
  const std::string filler = Numbered(128 - all.size(), 'a');
  out.WriteText(filler.substr(0, filler.size() - 1));
  all += filler;
  EXPECT_TRUE(sink.Writes().empty());
  out.WriteChar(filler.back());
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({128}));
  // A long text goes out in full buffers as it is appended.
  const std::string tail = Numbered(300);
  out.WriteText(tail);
  all += tail;
  out.EndStatement();
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({128, 128, 128}));
  // Flush hands the rest, once.
  out.Flush();
  out.Flush();
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({128, 128, 128, 44}));
  EXPECT_EQ(sink.Bytes(), all);
}

TEST_F(OutputStream, ConsoleGetsEveryStatementAtOnce) {
  MemorySink sink(true);
  runtime::OutputStream out(sink);
  out.WriteText("Count = ");
  out.EndStatement();
  EXPECT_EQ(sink.Writes(), std::vector<std::string>({"Count = "}));
  out.WriteInteger(10);
  out.WriteChar(' ');
  out.WriteInteger(0);
  out.WriteText("");
  out.WriteLineEnd();
  out.EndStatement();
  EXPECT_EQ(sink.Writes(), std::vector<std::string>({"Count = ", "10 0\r\n"}));
  // A statement with nothing in it writes nothing.
  out.EndStatement();
  EXPECT_EQ(sink.Writes().size(), 2u);
  // Within a long statement the buffer still goes out whenever it fills.
  const std::string line = Numbered(300);
  out.WriteText(line);
  out.WriteLineEnd();
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({8, 6, 128, 128}));
  out.EndStatement();
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({8, 6, 128, 128, 46}));
  EXPECT_EQ(sink.Bytes(), "Count = 10 0\r\n" + line + "\r\n");
}

TEST_F(OutputStream, WriteInteger) {
  struct Row {
    std::int32_t value;
    std::string expected;
  };
  const Row rows[] = {
      {0, "0"},
      {-1, "-1"},
      {7, "7"},
      {10, "10"},
      {-10, "-10"},
      {65535, "65535"},
      {1000000, "1000000"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {std::numeric_limits<std::int32_t>::min() + 1, "-2147483647"},
  };
  for (const Row& row : rows) {
    MemorySink sink(false);
    runtime::OutputStream out(sink);
    out.WriteText("[");
    out.WriteInteger(row.value);
    out.WriteText("]");
    out.Flush();
    EXPECT_EQ(sink.Bytes(), "[" + row.expected + "]") << "value " << row.value;
  }
}

TEST_F(OutputStream, IntegerAcrossTheBufferEdge) {
  MemorySink sink(false);
  runtime::OutputStream out(sink);
  out.WriteText(std::string(125, '.'));
  out.WriteInteger(-2147483647 - 1);
  out.Flush();
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({128, 8}));
  EXPECT_EQ(sink.Bytes(), std::string(125, '.') + "-2147483648");
}

TEST_F(OutputStream, FirstRefusalSticksAndClosesTheStream) {
  MemorySink sink(true);
  runtime::OutputStream out(sink);
  sink.FailAfter(0, runtime::IoError::System(28));
  out.WriteText("first");
  out.EndStatement();
  EXPECT_EQ(runtime::TakeIoError(), runtime::IoError::System(28));
  // The device takes bytes again, as a disk does once space is freed: the
  // stream still writes nothing, so no gap opens in what it received.
  sink.FailAfter(static_cast<std::size_t>(-1), {});
  out.WriteText(Numbered(300));
  out.EndStatement();
  out.Flush();
  EXPECT_EQ(sink.WriteCount(), 1u);
  EXPECT_EQ(sink.Bytes(), "");
  EXPECT_FALSE(runtime::TakeIoError()) << "a second refusal, or the first one again";
}

TEST_F(OutputStream, RefusalOfAFullBufferInAFile) {
  MemorySink sink(false);
  sink.FailAfter(130, runtime::io_code::kDiskFull);
  runtime::OutputStream out(sink);
  const std::string text = Numbered(256);
  out.WriteText(text);
  // The first buffer went through; the second was cut short and refused.
  EXPECT_EQ(runtime::TakeIoError(), runtime::io_code::kDiskFull);
  ASSERT_EQ(Sizes(sink), std::vector<std::size_t>({128, 2}));
  EXPECT_EQ(sink.Bytes(), text.substr(0, 130));
}

}  // namespace
