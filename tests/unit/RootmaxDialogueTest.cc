#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "rootmax/Dialogue.h"
#include "runtime/Console.h"
#include "runtime/Errors.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
#include "tests/support/MemoryDevices.h"
#include "tests/support/Recode.h"
#include "tests/support/ShowBytes.h"
#include "tests/support/WatchedDevices.h"

namespace {

using testing_support::Cp866;
using testing_support::MemorySink;
using testing_support::MemorySource;
using testing_support::ShowBytes;
using testing_support::WatchedSink;

// The statements of one pass typing 3, then 19 28 5, then n, one entry a write.
std::vector<std::string> ExpectedStatements() {
  const std::string border = "   #" + std::string(55, '-') + "#\r\n";
  return {
      "\r\n",
      border,
      Cp866("   |               ЛАБОРАТОРНАЯ  N 8 (2)                   |\r\n"),
      border,
      "\r\n",
      Cp866("Количество элементов = "),
      Cp866("Введите элементы массива\r\n"),
      Cp866("Результат=\r\n"),
      "10 0 19\r\n",
      Cp866("Продолжить тестирование? Y/N\r\n"),
  };
}

TEST(RootmaxDialogue, OnePassOnAConsole) {
  // One-byte reads show exactly how much input was taken before each write.
  MemorySource source("3\n19 28 5\nn\n", {1});
  MemorySink console(true);
  WatchedSink output(console, source);
  MemorySink error(false);
  runtime::AttachConsole(source, output, error);
  rootmax::RunDialogue();
  runtime::CloseConsole();
  EXPECT_EQ(console.Writes(), ExpectedStatements());
  // Nothing is read before the count prompt is out, the count line is taken
  // before the elements prompt, and the element line before the result.
  EXPECT_EQ(output.ReadsBefore(), std::vector<std::size_t>({0, 0, 0, 0, 0, 0, 2, 10, 10, 10}));
  EXPECT_TRUE(error.Writes().empty());
}

TEST(RootmaxDialogue, OnePassToAFile) {
  MemorySource source("3\n19 28 5\nn\n");
  MemorySink output(false);
  MemorySink error(false);
  runtime::AttachConsole(source, output, error);
  rootmax::RunDialogue();
  std::string expected;
  for (const std::string& statement : ExpectedStatements()) expected += statement;
  // Only full buffers have gone out before the end.
  const std::size_t fullBuffers = expected.size() / runtime::kBlockSize;
  EXPECT_EQ(output.Writes().size(), fullBuffers);
  runtime::CloseConsole();
  EXPECT_EQ(output.Bytes(), expected);
  for (std::size_t i = 0; i < fullBuffers; ++i)
    EXPECT_EQ(output.Writes()[i].size(), runtime::kBlockSize);
}

// The whole output of a run whose passes print the results `results`, in order.
std::string ExpectedOutput(const std::vector<std::string>& results) {
  const std::string border = "   #" + std::string(55, '-') + "#\r\n";
  std::string output = "\r\n" + border +
                       Cp866("   |               ЛАБОРАТОРНАЯ  N 8 (2)                   |\r\n") +
                       border;
  for (const std::string& result : results) {
    output += "\r\n" + Cp866("Количество элементов = ") + Cp866("Введите элементы массива\r\n") +
              Cp866("Результат=\r\n") + result + "\r\n" + Cp866("Продолжить тестирование? Y/N\r\n");
  }
  return output;
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// How the answer decides on another pass, and how the count is taken: each
// row a whole run to a file, which must end normally with these results.
TEST(RootmaxDialogue, AnswersAndCountsTable) {
  struct Row {
    std::string input;
    std::vector<std::string> results;
  };
  const Row rows[] = {
      // Only a line that is Y or y alone asks for another pass.
      {"1\n5\nY\n1\n6\nn\n", {"5 0 5", "6 0 6"}},
      {"1\n5\nyes\n1\n6\nn\n", {"5 0 5"}},
      {"1\n5\n y\n1\n6\nn\n", {"5 0 5"}},
      {"1\n5\ny \n1\n6\nn\n", {"5 0 5"}},
      {"1\n5\n\n1\n6\nn\n", {"5 0 5"}},
      // A lone CR is no text.
      {"1\n5\n\ry\n1\n6\nn\n", {"5 0 5", "6 0 6"}},
      // A count of 0 reads no element, but the elements' line is still taken.
      {"0\nn\ny\n1\n3\nn\n", {"0 0 0", "3 0 3"}},
      // The count is taken modulo 65536: 65536 is 0, 70000 is 4464, -1 is 65535.
      {"65536\n\nn\n", {"0 0 0"}},
      {"70000\n" + Repeat("1 ", 4463) + "2 3\nn\n", {"2 1 2"}},
      {"-1\n-5 -3\n", {"0 2 0"}},
      // Elements missing at the end of the input read as 0.
      {"65535\n1 2 3", {"3 2 3"}},
  };
  for (const Row& row : rows) {
    const std::string shown = ShowBytes(row.input.substr(0, 40));
    MemorySource source(row.input);
    MemorySink output(false);
    MemorySink error(false);
    runtime::AttachConsole(source, output, error);
    EXPECT_EQ(runtime::RunProgram(rootmax::RunDialogue), 0) << shown;
    EXPECT_EQ(ShowBytes(output.Bytes()), ShowBytes(ExpectedOutput(row.results))) << shown;
    EXPECT_EQ(ShowBytes(error.Bytes()), ShowBytes("")) << shown;
  }
}

TEST(RootmaxDialogue, BadTokenRaisesInvalidNumericInput) {
  struct Row {
    std::string input;
    std::string lastStatement;
  };
  const Row rows[] = {
      {"q\n", Cp866("Количество элементов = ")},
      {"2\n1 x\n", Cp866("Введите элементы массива\r\n")},
      {"1\n$FFFFFFFFF\n", Cp866("Введите элементы массива\r\n")},
  };
  for (const Row& row : rows) {
    MemorySource source(row.input);
    MemorySink output(true);
    MemorySink error(false);
    runtime::AttachConsole(source, output, error);
    try {
      rootmax::RunDialogue();
      ADD_FAILURE() << "no error for input \"" << row.input << "\"";
    } catch (const runtime::EInOutError& failure) {
      EXPECT_EQ(failure.Code(), runtime::io_code::kInvalidNumericInput)
          << "input \"" << row.input << "\"";
    }
    ASSERT_FALSE(output.Writes().empty()) << "input \"" << row.input << "\"";
    EXPECT_EQ(output.Writes().back(), row.lastStatement) << "input \"" << row.input << "\"";
    EXPECT_EQ(runtime::TakeIoError(), 0) << "input \"" << row.input << "\"";
  }
}

}  // namespace
