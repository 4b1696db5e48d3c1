#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runtime/Errors.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
#include "tests/support/MemoryDevices.h"
#include "tests/unit/PendingIoError.h"

namespace {

using testing_support::MemorySink;
using OutputStream = unit_support::NoPendingIoError;

constexpr std::size_t kBuffer = runtime::kBlockSize;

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

// Every transfer to the system is one buffer, which users see (when a pipe
// gets the prompts, how much of a shared input a program takes) and the
// manual pages tell: 128 bytes.
TEST_F(OutputStream, BufferIsTheDocumented128Bytes) { EXPECT_EQ(kBuffer, 128u); }

TEST_F(OutputStream, FileOrPipeGetsOnlyFullBuffers) {
  MemorySink sink(false);
  runtime::OutputStream out(sink);
  std::string all;
  // Statements ending below a full buffer leave everything buffered.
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
  const std::string filler = Numbered(kBuffer - all.size(), 'a');
  out.WriteText(filler.substr(0, filler.size() - 1));
  all += filler;
  EXPECT_TRUE(sink.Writes().empty());
  out.WriteChar(filler.back());
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({kBuffer}));
  // A long text goes out in full buffers as it is appended.
  const std::string tail = Numbered(2 * kBuffer + kBuffer / 3);
  out.WriteText(tail);
  all += tail;
  out.EndStatement();
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({kBuffer, kBuffer, kBuffer}));
  // Flush hands the rest, once.
  out.Flush();
  out.Flush();
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({kBuffer, kBuffer, kBuffer, kBuffer / 3}));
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
  const std::string line = Numbered(2 * kBuffer + kBuffer / 3);
  out.WriteText(line);
  out.WriteLineEnd();
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({8, 6, kBuffer, kBuffer}));
  out.EndStatement();
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({8, 6, kBuffer, kBuffer, kBuffer / 3 + 2}));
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
  out.WriteText(std::string(kBuffer - 3, '.'));
  out.WriteInteger(-2147483647 - 1);
  out.Flush();
  EXPECT_EQ(Sizes(sink), std::vector<std::size_t>({kBuffer, 8}));
  EXPECT_EQ(sink.Bytes(), std::string(kBuffer - 3, '.') + "-2147483648");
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
  sink.FailAfter(kBuffer + 2, runtime::io_code::kDiskFull);
  runtime::OutputStream out(sink);
  const std::string text = Numbered(2 * kBuffer);
  out.WriteText(text);
  // The first buffer went through; the second was cut short and refused.
  EXPECT_EQ(runtime::TakeIoError(), runtime::io_code::kDiskFull);
  ASSERT_EQ(Sizes(sink), std::vector<std::size_t>({kBuffer, 2}));
  EXPECT_EQ(sink.Bytes(), text.substr(0, kBuffer + 2));
}

}  // namespace
