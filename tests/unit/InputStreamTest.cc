#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Errors.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
#include "shared/ByteString.h"
#include "tests/support/LineTexts.h"
#include "tests/support/MemoryDevices.h"
#include "tests/support/ShowBytes.h"
#include "tests/unit/PendingIoError.h"

namespace {

using InputStream = unit_support::NoPendingIoError;
using ReadInteger = unit_support::NoPendingIoError;
using ReadLine = unit_support::NoPendingIoError;

using namespace std::string_literals;
using runtime::io_code::kInvalidNumericInput;
using runtime::io_code::kNotOpenForInput;
using testing_support::MemorySource;
using testing_support::RoomlessText;
using testing_support::ShowBytes;
using testing_support::TextBytes;

constexpr std::size_t kBuffer = runtime::kBlockSize;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// Whole reads, single bytes, and sizes that put chunk edges at odd places.
const std::vector<std::vector<std::size_t>> kChunkings = {
    {}, {1}, {2}, {3}, {5, 1, 2}, {7}, {kBuffer - 1}, {kBuffer, 1}, {kBuffer / 2, kBuffer - 1, 3},
};

std::string ShowChunks(const std::vector<std::size_t>& chunks) {
  if (chunks.empty()) return "whole reads";
  std::string text = "chunks";
  for (const std::size_t size : chunks) {
    text += ' ';
    text += std::to_string(size);
  }
  return text;
}

struct IntegerRead {
  std::int32_t value;
  std::int32_t code;
};

struct IntegerRow {
  std::string input;
  std::vector<IntegerRead> reads;
  // What a line read returns after the integer reads: the byte that ended
  // the last token must still be there.
  std::string rest;
};

std::vector<IntegerRow> IntegerRows() {
  const std::string zeros31(31, '0');
  std::vector<IntegerRow> rows = {
      // Signs and decimal.
      {"0", {{0, 0}}, ""},
      {"7", {{7, 0}}, ""},
      {"+7", {{7, 0}}, ""},
      {"-7", {{-7, 0}}, ""},
      {"-0", {{0, 0}}, ""},
      {"123 -456 +789", {{123, 0}, {-456, 0}, {789, 0}}, ""},
      {"19 28 5\n", {{19, 0}, {28, 0}, {5, 0}}, ""},
      // Decimal limits.
      {"2147483647", {{kMax, 0}}, ""},
      {"+2147483647", {{kMax, 0}}, ""},
      {"-2147483648", {{kMin, 0}}, ""},
      {"2147483648", {{0, kInvalidNumericInput}}, ""},
      {"-2147483649", {{0, kInvalidNumericInput}}, ""},
      {"4294967296", {{0, kInvalidNumericInput}}, ""},
      {"99999999999999999999", {{0, kInvalidNumericInput}}, ""},
      // Leading zeros.
      {"007", {{7, 0}}, ""},
      {"-0012", {{-12, 0}}, ""},
      {"0000000012345678", {{12345678, 0}}, ""},
      {"00000000002147483647", {{kMax, 0}}, ""},
      {zeros31, {{0, 0}}, ""},
      {zeros31 + "5", {{5, 0}}, ""},
      {"-" + zeros31, {{0, 0}}, ""},
      // Every hexadecimal prefix, digits in either case.
      {"$1F", {{31, 0}}, ""},
      {"$1f", {{31, 0}}, ""},
      {"x1F", {{31, 0}}, ""},
      {"X1f", {{31, 0}}, ""},
      {"0x1F", {{31, 0}}, ""},
      {"0X1f", {{31, 0}}, ""},
      {"$aBcDeF", {{0xABCDEF, 0}}, ""},
      {"0xabcdef", {{0xABCDEF, 0}}, ""},
      {"X09", {{9, 0}}, ""},
      {"$13", {{19, 0}}, ""},
      {"-$10", {{-16, 0}}, ""},
      {"+$10", {{16, 0}}, ""},
      {"-0x10", {{-16, 0}}, ""},
      {"-X10", {{-16, 0}}, ""},
      {"$0", {{0, 0}}, ""},
      // Hexadecimal is a 32-bit pattern of at most 8 significant digits.
      {"$FFFFFFFF", {{-1, 0}}, ""},
      {"$7FFFFFFF", {{kMax, 0}}, ""},
      {"$80000000", {{kMin, 0}}, ""},
      {"-$80000000", {{kMin, 0}}, ""},
      {"-$FFFFFFFF", {{1, 0}}, ""},
      {"$0000000012345678", {{0x12345678, 0}}, ""},
      {"0x0000000012345678", {{0x12345678, 0}}, ""},
      {"$00000000000000000000000000000", {{0, 0}}, ""},
      {"$100000000", {{0, kInvalidNumericInput}}, ""},
      {"$123456789", {{0, kInvalidNumericInput}}, ""},
      {"-$100000000", {{0, kInvalidNumericInput}}, ""},
      // Invalid tokens read as 0 and are consumed up to their end.
      {"a", {{0, kInvalidNumericInput}}, ""},
      {"1a", {{0, kInvalidNumericInput}}, ""},
      {"--1", {{0, kInvalidNumericInput}}, ""},
      {"+-1", {{0, kInvalidNumericInput}}, ""},
      {"+", {{0, kInvalidNumericInput}}, ""},
      {"-", {{0, kInvalidNumericInput}}, ""},
      {"$", {{0, kInvalidNumericInput}}, ""},
      {"-$", {{0, kInvalidNumericInput}}, ""},
      {"0x", {{0, kInvalidNumericInput}}, ""},
      {"x", {{0, kInvalidNumericInput}}, ""},
      {"$$1", {{0, kInvalidNumericInput}}, ""},
      {"0x0x1", {{0, kInvalidNumericInput}}, ""},
      {"$-1", {{0, kInvalidNumericInput}}, ""},
      {"$G", {{0, kInvalidNumericInput}}, ""},
      {"0b1", {{0, kInvalidNumericInput}}, ""},
      {"1.5", {{0, kInvalidNumericInput}}, ""},
      {"1e3", {{0, kInvalidNumericInput}}, ""},
      {"1,000", {{0, kInvalidNumericInput}}, ""},
      {"12-", {{0, kInvalidNumericInput}}, ""},
      {"1\x7F"
       "2",
       {{0, kInvalidNumericInput}},
       ""},
      {"5\x80", {{0, kInvalidNumericInput}}, ""},
      {"\xFF"
       "5",
       {{0, kInvalidNumericInput}},
       ""},
      {"1a 2", {{0, kInvalidNumericInput}, {2, 0}}, ""},
      {"abc rest", {{0, kInvalidNumericInput}}, " rest"},
      // The 32-byte token cap: the 33rd byte starts the next read.
      {zeros31 + "12", {{1, 0}, {2, 0}}, ""},
      {zeros31 + "12 end", {{1, 0}, {2, 0}}, " end"},
      {std::string(32, '1') + "5", {{0, kInvalidNumericInput}, {5, 0}}, ""},
      {"$" + zeros31 + "A", {{0, 0}, {0, kInvalidNumericInput}}, ""},
      {"-" + zeros31 + "9", {{0, 0}, {9, 0}}, ""},
      {std::string(40, '0') + "77", {{0, 0}, {77, 0}}, ""},
      // Skipping before a token crosses lines.
      {"\t\r\n\0\x1F 42"s, {{42, 0}}, ""},
      {"\n\n\n   \r\n\t-3 x", {{-3, 0}}, " x"},
      // End of input before a token is no error.
      {"", {{0, 0}, {0, 0}}, ""},
      {"  \r\n\t", {{0, 0}}, ""},
      // 0x1A ends input for good, and ends a token it follows.
      {"\x1A"
       "5",
       {{0, 0}, {0, 0}},
       ""},
      {" \n\x1A 5\n", {{0, 0}}, ""},
      {"12\x1A"
       "34",
       {{12, 0}, {0, 0}},
       ""},
      {"-\x1A"
       "5",
       {{0, kInvalidNumericInput}, {0, 0}},
       ""},
      // The byte that ends a token stays unread.
      {"12 rest", {{12, 0}}, " rest"},
      {"12\tx\n", {{12, 0}}, "\tx"},
      {"12\r\nnext", {{12, 0}}, ""},
      {"-5\x01z"s, {{-5, 0}}, "\x01z"},
      {"7\0z"s, {{7, 0}}, "\0z"s},
  };
  // Every byte as a token of its own: only the digits are integers.
  for (int b = 0x21; b <= 0xFF; ++b) {
    const char c = static_cast<char>(b);
    const bool digit = c >= '0' && c <= '9';
    rows.push_back({std::string(1, c) + " r",
                    {{digit ? c - '0' : 0, digit ? 0 : kInvalidNumericInput}},
                    " r"});
  }
  // Every byte up to the blank, except 0x1A, is skipped before a token.
  std::string blanks;
  for (int b = 0; b <= 0x20; ++b) {
    if (b == 0x1A) continue;
    const char c = static_cast<char>(b);
    blanks += c;
    rows.push_back({std::string(1, c) + "8", {{8, 0}}, ""});
  }
  rows.push_back({blanks + blanks + "-9", {{-9, 0}}, ""});
  return rows;
}

// Reads `row` from `input`, which holds the row's input with separators
// around it, in reads of the sizes in `chunks`.
void ExpectIntegerReads(const IntegerRow& row, const std::string& input,
                        const std::vector<std::size_t>& chunks) {
  runtime::TakeIoError();
  MemorySource source(input, chunks);
  runtime::InputStream in(source);
  for (std::size_t i = 0; i < row.reads.size(); ++i) {
    const std::int32_t value = in.ReadInteger();
    const runtime::IoError code = runtime::TakeIoError();
    EXPECT_EQ(value, row.reads[i].value)
        << "input " << ShowBytes(input) << ", read " << i << ", " << ShowChunks(chunks);
    EXPECT_EQ(code, row.reads[i].code)
        << "input " << ShowBytes(input) << ", read " << i << ", " << ShowChunks(chunks);
  }
  std::string rest = "garbage";
  in.ReadLine(rest, kUnlimited);
  EXPECT_EQ(ShowBytes(rest), ShowBytes(row.rest))
      << "input " << ShowBytes(input) << ", " << ShowChunks(chunks);
  EXPECT_EQ(runtime::TakeIoError(), 0) << "input " << ShowBytes(input);
}

TEST_F(ReadInteger, TableAcrossChunkings) {
  const std::vector<IntegerRow> rows = IntegerRows();
  for (const std::vector<std::size_t>& chunks : kChunkings) {
    for (const IntegerRow& row : rows) ExpectIntegerReads(row, row.input, chunks);
  }
}

// The same rows after a first token "0" and blanks, and with a line end and
// blanks after them, which change no other read: once the first read has
// filled the buffer, every token stands at each offset of a full buffer
// with bytes after it, where the stream reads it in one step.
TEST_F(ReadInteger, TableAtEveryOffsetOfAFullBuffer) {
  const std::string after = "\n                    ";
  for (IntegerRow row : IntegerRows()) {
    const std::string input = row.input;
    row.reads.insert(row.reads.begin(), {0, 0});
    for (std::size_t offset = 1; offset <= 20; ++offset) {
      // Appended piece by piece: a chain of + draws a false -Wrestrict at -O3.
      std::string bytes = "0";
      bytes.append(offset, ' ');
      bytes += input;
      bytes += after;
      ExpectIntegerReads(row, bytes, {});
    }
  }
}

// What a run of integer reads left: the values, the first error and the
// read it followed, the rest of the line, and what was taken from the source.
struct IntegersOutcome {
  std::vector<std::int32_t> values;
  runtime::IoError code;
  std::string rest;
  std::size_t taken = 0;
  std::size_t readCount = 0;
};

// Reads up to `count` integers from `input` one ReadInteger at a time, as
// many Read statements do, stopping after the first that leaves an error.
IntegersOutcome ReadOneByOne(const std::string& input, const std::vector<std::size_t>& chunks,
                             std::size_t count) {
  MemorySource source(input, chunks);
  runtime::InputStream in(source);
  IntegersOutcome outcome;
  while (outcome.values.size() < count && !outcome.code) {
    outcome.values.push_back(in.ReadInteger());
    outcome.code = runtime::TakeIoError();
  }
  in.ReadLine(outcome.rest, kUnlimited);
  outcome.taken = source.Taken();
  outcome.readCount = source.ReadCount();
  return outcome;
}

// The same through one ReadIntegers call.
IntegersOutcome ReadAtOnce(const std::string& input, const std::vector<std::size_t>& chunks,
                           std::size_t count) {
  MemorySource source(input, chunks);
  runtime::InputStream in(source);
  IntegersOutcome outcome;
  outcome.values.assign(count, -7);
  outcome.values.resize(in.ReadIntegers(outcome.values.data(), count));
  outcome.code = runtime::TakeIoError();
  in.ReadLine(outcome.rest, kUnlimited);
  outcome.taken = source.Taken();
  outcome.readCount = source.ReadCount();
  return outcome;
}

// Inputs of many tokens, blocks long, with a bad token or a 0x1A among them.
std::vector<std::string> LongIntegerInputs() {
  std::string plain;
  for (int k = 0; k < 400; ++k) {
    plain += std::to_string(k % 3 == 0 ? -k * 7919 : k * 104729 + 1000000000);
    plain += k % 5 == 0 ? "\r\n" : " ";
  }
  std::string spaced;
  for (int k = 0; k < 200; ++k) {
    spaced.append(static_cast<std::size_t>(k % 19), ' ');
    spaced += std::to_string(k) + "\t";
  }
  // A token at the length cap that ends a full block leaves the position at
  // the block's end.
  std::string capped;
  for (int k = 0; k < 48; ++k) capped += "1 ";
  capped += std::string(31, '0') + "7 5 6 7 8 9";
  return {plain,
          plain + "\n",
          capped,
          plain.substr(0, 1000) + " 12x4 " + plain.substr(1000),
          plain.substr(0, 600) + " 99999999999 " + plain.substr(600),
          plain.substr(0, 700) + "\x1A" + plain.substr(700),
          spaced,
          spaced.substr(0, 509) + "$7fffffff 0x10 +5 - " + spaced.substr(509)};
}

// A ReadIntegers call is that many ReadInteger calls that stop at the first
// error: the same values, the same error after the same read, the same bytes
// left for what comes next, and the same reads of the source.
TEST_F(ReadInteger, ManyAtOnceAreThatManyReads) {
  std::vector<std::string> inputs = LongIntegerInputs();
  for (const IntegerRow& row : IntegerRows()) inputs.push_back(row.input);
  for (const std::vector<std::size_t>& chunks : kChunkings) {
    for (const std::string& input : inputs) {
      for (const std::size_t count :
           {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{150}, std::size_t{1000}}) {
        const IntegersOutcome expected = ReadOneByOne(input, chunks, count);
        const IntegersOutcome actual = ReadAtOnce(input, chunks, count);
        const std::string where = "input " + ShowBytes(input.substr(0, 60)) + "..., " +
                                  std::to_string(count) + " reads, " + ShowChunks(chunks);
        EXPECT_EQ(actual.values, expected.values) << where;
        EXPECT_EQ(actual.code, expected.code) << where;
        EXPECT_EQ(ShowBytes(actual.rest), ShowBytes(expected.rest)) << where;
        EXPECT_EQ(actual.taken, expected.taken) << where;
        EXPECT_EQ(actual.readCount, expected.readCount) << where;
      }
    }
  }
}

enum class Op { kLine255, kLine, kFinish, kInteger };

struct Step {
  Op op;
  // The text a line read gives, or the decimal value an integer read gives.
  std::string expected;
};

struct LineRow {
  std::string name;
  std::string input;
  std::vector<Step> steps;
};

// Printable bytes in a sequence that does not repeat soon, so a lost or
// doubled piece of a long line shows.
std::string Pattern(std::size_t size) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i)
    text[i] = static_cast<char>(0x21 + (i * 31 + i / 4093) % 0x5E);
  return text;
}

std::vector<LineRow> LineRows() {
  const std::string long300 = Pattern(300);
  const std::string long600 = Pattern(600);
  const std::string x127(127, 'x');
  // long600 with a CR after every 100 bytes, then LF and "7".
  std::string cut600;
  for (std::size_t at = 0; at < long600.size(); at += 100) cut600 += long600.substr(at, 100) + "\r";
  cut600 += "\n7";
  return {
      {"LF ends a line and stays unread",
       "abc\ndef\n",
       {{Op::kLine255, "abc"},
        {Op::kLine255, ""},
        {Op::kFinish, ""},
        {Op::kLine, "def"},
        {Op::kLine, ""},
        {Op::kFinish, ""},
        {Op::kLine255, ""}}},
      {"CR LF is one line end",
       "abc\r\ndef\r\n",
       {{Op::kLine, "abc"},
        {Op::kLine255, ""},
        {Op::kFinish, ""},
        {Op::kLine255, "def"},
        {Op::kFinish, ""},
        {Op::kLine, ""}}},
      {"a lone CR is dropped",
       "a\rb\r\rc\nd\r",
       {{Op::kLine255, "abc"}, {Op::kFinish, ""}, {Op::kLine, "d"}, {Op::kLine, ""}}},
      {"CR at a refill edge before LF",
       x127 + "\r\nnext",
       {{Op::kLine255, x127}, {Op::kFinish, ""}, {Op::kLine255, "next"}}},
      {"CR at a refill edge before text",
       x127 + "\ry\n",
       {{Op::kLine, x127 + "y"}, {Op::kFinish, ""}, {Op::kLine, ""}}},
      {"0x1A ends the line and the input",
       "ab\x1A"
       "cd\nef\n",
       {{Op::kLine255, "ab"},
        {Op::kLine255, ""},
        {Op::kFinish, ""},
        {Op::kInteger, "0"},
        {Op::kLine, ""}}},
      {"0x1A ends an unbounded read too",
       "ab\x1A"
       "cd\n",
       {{Op::kLine, "ab"}, {Op::kLine, ""}}},
      {"end of input after partial text", "tail", {{Op::kLine255, "tail"}, {Op::kLine255, ""}}},
      {"end of input after partial text, unbounded",
       "tail",
       {{Op::kLine, "tail"}, {Op::kLine, ""}}},
      {"end of input with no text", "", {{Op::kLine255, ""}, {Op::kLine, ""}, {Op::kFinish, ""}}},
      {"an empty line", "\nabc", {{Op::kLine255, ""}, {Op::kFinish, ""}, {Op::kLine255, "abc"}}},
      {"an empty CR LF line", "\r\nabc", {{Op::kLine, ""}, {Op::kFinish, ""}, {Op::kLine, "abc"}}},
      {"control bytes and NUL are text",
       "a\0\tb\x01\x7F\xFF\n"s,
       {{Op::kLine255, "a\0\tb\x01\x7F\xFF"s}}},
      {"a bounded read leaves the rest of a long line",
       long300 + "\nnext",
       {{Op::kLine255, long300.substr(0, 255)},
        {Op::kLine255, long300.substr(255)},
        {Op::kLine255, ""},
        {Op::kFinish, ""},
        {Op::kLine255, "next"}}},
      {"bounded reads take a long line piecewise",
       long600 + "\r\n",
       {{Op::kLine255, long600.substr(0, 255)},
        {Op::kLine255, long600.substr(255, 255)},
        {Op::kLine255, long600.substr(510)},
        {Op::kFinish, ""},
        {Op::kLine255, ""}}},
      {"exactly 255 bytes",
       long300.substr(0, 255) + "\nz",
       {{Op::kLine255, long300.substr(0, 255)},
        {Op::kLine255, ""},
        {Op::kFinish, ""},
        {Op::kLine255, "z"}}},
      {"an unbounded read takes a long line whole",
       long600 + "\nnext",
       {{Op::kLine, long600}, {Op::kFinish, ""}, {Op::kLine, "next"}}},
      {"FinishLine discards through LF only",
       "abc\ndef\nghi",
       {{Op::kFinish, ""}, {Op::kLine255, "def"}, {Op::kFinish, ""}, {Op::kLine255, "ghi"}}},
      {"FinishLine after an integer",
       "12 34 garbage\n56\n",
       {{Op::kInteger, "12"}, {Op::kFinish, ""}, {Op::kInteger, "56"}, {Op::kLine, ""}}},
      {"FinishLine at end of input",
       "abc",
       {{Op::kFinish, ""}, {Op::kFinish, ""}, {Op::kLine, ""}, {Op::kInteger, "0"}}},
      {"FinishLine stops on 0x1A",
       "ab\x1A"
       "cd\nef\n",
       {{Op::kFinish, ""}, {Op::kLine, ""}, {Op::kFinish, ""}, {Op::kInteger, "0"}}},
      {"FinishLine on a line of lone CRs", "\r\r\n7", {{Op::kFinish, ""}, {Op::kInteger, "7"}}},
      // The block edges of a line's reads, 128 bytes each.
      {"LF as a block's last byte",
       x127 + "\nnext\n",
       {{Op::kLine, x127}, {Op::kLine, ""}, {Op::kFinish, ""}, {Op::kLine255, "next"}}},
      {"LF as a block's first byte",
       long300.substr(0, 128) + "\n" + long300,
       {{Op::kLine, long300.substr(0, 128)}, {Op::kFinish, ""}, {Op::kLine, long300}}},
      {"CR LF cut by a block's end, in a later block",
       long300.substr(0, 255) + "\r\nz",
       {{Op::kLine, long300.substr(0, 255)}, {Op::kFinish, ""}, {Op::kLine, "z"}}},
      {"lone CRs at and around block edges",
       long300.substr(0, 127) + "\r\r" + long300.substr(0, 126) + "\r" + long300 + "\n",
       {{Op::kLine, long300.substr(0, 127) + long300.substr(0, 126) + long300},
        {Op::kFinish, ""},
        {Op::kLine, ""}}},
      {"a CR in each of many blocks",
       cut600,
       {{Op::kLine, long600}, {Op::kFinish, ""}, {Op::kInteger, "7"}}},
      {"0x1A in a later block of a long line",
       long600.substr(0, 300) + "\x1A" + long600 + "\n",
       {{Op::kLine, long600.substr(0, 300)},
        {Op::kLine, ""},
        {Op::kFinish, ""},
        {Op::kInteger, "0"}}},
      {"0x1A as a block's first byte",
       long300.substr(0, 256) + "\x1A" + "\n7",
       {{Op::kLine, long300.substr(0, 256)}, {Op::kInteger, "0"}}},
      {"a bounded read whose limit falls inside a block",
       long600 + "\n",
       {{Op::kLine255, long600.substr(0, 255)},
        {Op::kLine, long600.substr(255)},
        {Op::kLine255, ""},
        {Op::kFinish, ""},
        {Op::kLine, ""}}},
      {"a bounded read whose limit meets lone CRs",
       long300.substr(0, 255) + "\r\r\x1A" + "z\n",
       {{Op::kLine255, long300.substr(0, 255)}, {Op::kLine255, ""}, {Op::kInteger, "0"}}},
      {"a line of many blocks, ended by the input",
       long600 + long600,
       {{Op::kLine, long600 + long600}, {Op::kLine, ""}, {Op::kFinish, ""}}},
  };
}

// What a step left: the text it read, and how far the source was read.
struct StepTrace {
  std::string text;
  std::size_t taken = 0;
  std::size_t readCount = 0;

  bool operator==(const StepTrace&) const = default;
};

// Runs the row's steps, each line read into a new text from `makeText`,
// checking each against the row; returns what each step left.
template <typename MakeText>
std::vector<StepTrace> RunSteps(const LineRow& row, const std::vector<std::size_t>& chunks,
                                const std::string& kind, MakeText makeText) {
  runtime::TakeIoError();
  MemorySource source(row.input, chunks);
  runtime::InputStream in(source);
  std::vector<StepTrace> traces;
  for (std::size_t i = 0; i < row.steps.size(); ++i) {
    const Step& step = row.steps[i];
    const std::string where =
        row.name + ", step " + std::to_string(i) + ", " + ShowChunks(chunks) + ", " + kind;
    auto text = makeText();
    switch (step.op) {
      case Op::kLine255:
        in.ReadLine(text, 255);
        EXPECT_EQ(ShowBytes(TextBytes(text)), ShowBytes(step.expected)) << where;
        break;
      case Op::kLine:
        in.ReadLine(text, kUnlimited);
        EXPECT_EQ(ShowBytes(TextBytes(text)), ShowBytes(step.expected)) << where;
        break;
      case Op::kFinish:
        in.FinishLine();
        break;
      case Op::kInteger:
        EXPECT_EQ(std::to_string(in.ReadInteger()), step.expected) << where;
        break;
    }
    EXPECT_EQ(runtime::TakeIoError(), 0) << where;
    traces.push_back({step.op == Op::kLine255 || step.op == Op::kLine ? TextBytes(text) : "",
                      source.Taken(), source.ReadCount()});
  }
  return traces;
}

std::string ShowTraces(const std::vector<StepTrace>& traces) {
  std::string text;
  for (const StepTrace& trace : traces) {
    text += ShowBytes(trace.text) + " taken " + std::to_string(trace.taken) + " in " +
            std::to_string(trace.readCount) + " reads; ";
  }
  return text;
}

// Every row into texts of each kind: one without room to spare, and ones
// with room; all give the row's texts, and the same reads of the source.
TEST_F(ReadLine, TableAcrossChunkings) {
  constexpr std::size_t kRoom = std::size_t{1} << 16;
  const std::vector<LineRow> rows = LineRows();
  for (const std::vector<std::size_t>& chunks : kChunkings) {
    for (const LineRow& row : rows) {
      const std::vector<StepTrace> buffered =
          RunSteps(row, chunks, "a text without room", [] { return RoomlessText(); });
      const std::vector<std::vector<StepTrace>> direct = {
          RunSteps(row, chunks, "a short std::string", [] { return std::string("garbage"); }),
          RunSteps(row, chunks, "a std::string with room",
                   [] { return testing_support::RoomyString("garbage", kRoom); }),
          RunSteps(row, chunks, "a ByteString with room",
                   [] { return testing_support::RoomyByteString("garbage", kRoom); })};
      for (const std::vector<StepTrace>& traces : direct) {
        EXPECT_EQ(traces, buffered) << row.name << ", " << ShowChunks(chunks) << ":\n  "
                                    << ShowTraces(traces) << "\n  " << ShowTraces(buffered);
      }
    }
  }
}

// A whole block without a byte that stops the line goes to the text in one
// step, anything else byte by byte: one byte of each kind at every place of
// the second of three blocks, read in whole blocks and in reads one byte
// short of a block, which never give a whole one.
TEST_F(ReadLine, WholeBlocksAgreeWithTheRunsByteByByte) {
  enum class Kind { kKept, kDropped, kEndsLine, kEndsInput };
  struct Row {
    char byte;
    Kind kind;
  };
  const Row rows[] = {
      {'\n', Kind::kEndsLine}, {'\r', Kind::kDropped}, {'\x1A', Kind::kEndsInput},
      {'\0', Kind::kKept},     {'\t', Kind::kKept},    {'\x19', Kind::kKept},
      {'\x1B', Kind::kKept},   {'\xFF', Kind::kKept},  {' ', Kind::kKept},
  };
  for (const Row& row : rows) {
    for (std::size_t place = 0; place < kBuffer; ++place) {
      std::string line = Pattern(3 * kBuffer);
      line[kBuffer + place] = row.byte;
      std::string expected = line;
      std::string next;
      if (row.kind == Kind::kDropped) expected.erase(kBuffer + place, 1);
      if (row.kind == Kind::kEndsLine || row.kind == Kind::kEndsInput) {
        expected = line.substr(0, kBuffer + place);
      }
      if (row.kind == Kind::kEndsLine) next = line.substr(kBuffer + place + 1);
      for (const std::vector<std::size_t>& chunks :
           std::vector<std::vector<std::size_t>>{{}, {kBuffer - 1}}) {
        const std::string where = "byte " + ShowBytes(std::string(1, row.byte)) + " at " +
                                  std::to_string(kBuffer + place) + ", " + ShowChunks(chunks);
        MemorySource source(line + "\n", chunks);
        runtime::InputStream in(source);
        ByteString text = "garbage";
        in.ReadLine(text, kUnlimited);
        EXPECT_EQ(ShowBytes(TextBytes(text)), ShowBytes(expected)) << where;
        in.FinishLine();
        std::string rest = "garbage";
        in.ReadLine(rest, kUnlimited);
        EXPECT_EQ(ShowBytes(rest), ShowBytes(next)) << where;
        EXPECT_EQ(runtime::TakeIoError(), 0) << where;
      }
    }
  }
}

TEST_F(ReadLine, UnboundedReadTakesMebibytesWhole) {
  // Past four mebibytes, so that the line is kept in its first string and
  // two more pieces; reads of 127 bytes cut a read at each piece's end.
  const std::string line = Pattern((std::size_t{4} << 20) + 777);
  for (const std::vector<std::size_t>& chunks :
       std::vector<std::vector<std::size_t>>{{}, {1}, {100, 27}}) {
    runtime::TakeIoError();
    MemorySource source(line + "\r\nnext", chunks);
    runtime::InputStream in(source);
    std::string text = "garbage";
    in.ReadLine(text, kUnlimited);
    ASSERT_EQ(text.size(), line.size()) << ShowChunks(chunks);
    EXPECT_TRUE(text == line) << ShowChunks(chunks);
    in.FinishLine();
    in.ReadLine(text, kUnlimited);
    EXPECT_EQ(text, "next") << ShowChunks(chunks);
    EXPECT_EQ(runtime::TakeIoError(), 0);
  }
}

TEST_F(InputStream, RefusedReadIsPendingAndEndsTheInput) {
  MemorySource source("12 ", {}, kNotOpenForInput);
  runtime::InputStream in(source);
  EXPECT_EQ(in.ReadInteger(), 12);
  EXPECT_EQ(runtime::TakeIoError(), 0);
  EXPECT_EQ(in.ReadInteger(), 0);
  EXPECT_EQ(runtime::TakeIoError(), kNotOpenForInput);
  const std::size_t reads = source.ReadCount();
  std::string text = "garbage";
  in.ReadLine(text, kUnlimited);
  EXPECT_EQ(text, "");
  in.FinishLine();
  EXPECT_EQ(in.ReadInteger(), 0);
  // Ended means ended: the source is not asked again, and no new code appears.
  EXPECT_EQ(source.ReadCount(), reads);
  EXPECT_EQ(runtime::TakeIoError(), 0);
}

TEST_F(InputStream, RefusedFirstReadOfALine) {
  MemorySource source("", {}, 5);
  runtime::InputStream in(source);
  std::string text = "garbage";
  in.ReadLine(text, 255);
  EXPECT_EQ(text, "");
  EXPECT_EQ(runtime::TakeIoError(), 5);
  EXPECT_EQ(in.ReadInteger(), 0);
  EXPECT_EQ(runtime::TakeIoError(), 0);
}

TEST_F(InputStream, EndOfInputAfterZeroOneAIsFinal) {
  MemorySource source(
      "1\x1A"
      "2 3 4 5",
      {1});
  runtime::InputStream in(source);
  EXPECT_EQ(in.ReadInteger(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(in.ReadInteger(), 0);
  const std::size_t reads = source.ReadCount();
  in.FinishLine();
  std::string text = "garbage";
  in.ReadLine(text, kUnlimited);
  EXPECT_EQ(text, "");
  // Nothing after the 0x1A is fetched.
  EXPECT_EQ(source.ReadCount(), reads);
  EXPECT_EQ(runtime::TakeIoError(), 0);
}

}  // namespace
