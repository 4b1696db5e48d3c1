// The console input stream against a model of its reading rules, under
// fuzzer-chosen read sizes and operation sequences, its line reads into texts
// with and without room.
//
// Input layout: [chunk count][chunk sizes...][flags][op count][ops...] and
// the rest is the bytes that the stream reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzBytes.h"
#include "runtime/Errors.h"
#include "runtime/Streams.h"
#include "shared/ByteString.h"
#include "tests/support/LineTexts.h"
#include "tests/support/MemoryDevices.h"
#include "tests/support/ShowBytes.h"

namespace {

using fuzzing::Check;
using testing_support::ShowBytes;

constexpr std::size_t kBoundedLimit = 255;
constexpr std::int32_t kInvalidNumber = runtime::io_code::kInvalidNumericInput;
constexpr char kEndOfInput = '\x1A';

enum class Op { kReadInteger, kReadBounded, kReadUnbounded, kFinishLine };

// What one operation delivered, with the pending code it left.
struct Outcome {
  std::int32_t value = 0;
  std::string text;
  std::int32_t code = 0;

  bool operator==(const Outcome&) const = default;
};

bool IsHexDigit(char c, std::uint32_t& digit) {
  if (c >= '0' && c <= '9') {
    digit = static_cast<std::uint32_t>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    digit = static_cast<std::uint32_t>(c - 'a' + 10);
  } else if (c >= 'A' && c <= 'F') {
    digit = static_cast<std::uint32_t>(c - 'A' + 10);
  } else {
    return false;
  }
  return true;
}

// The significant digits of `digits`: leading zeros count for nothing in either base.
std::string_view Significant(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? "" : digits.substr(first);
}

// The 32-bit pattern of hexadecimal `digits`, negated modulo 2^32 for a minus.
bool ParseHexDigits(std::string_view digits, bool negative, std::int32_t& value) {
  std::uint32_t digit = 0;
  for (const char c : digits) {
    if (!IsHexDigit(c, digit)) return false;
  }
  const std::string_view significant = Significant(digits);
  if (significant.size() > 8) return false;
  std::uint32_t pattern = 0;
  for (const char c : significant) {
    IsHexDigit(c, digit);
    pattern = pattern * 16 + digit;
  }
  value = static_cast<std::int32_t>(negative ? ~pattern + 1 : pattern);
  return true;
}

// The value of decimal `digits`, which must fit 32 bits with its sign.
bool ParseDecimalDigits(std::string_view digits, bool negative, std::int32_t& value) {
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  const std::string_view significant = Significant(digits);
  if (significant.size() > 10) return false;
  std::int64_t magnitude = 0;
  for (const char c : significant) magnitude = magnitude * 10 + (c - '0');
  if (negative) magnitude = -magnitude;
  if (magnitude < std::numeric_limits<std::int32_t>::min() ||
      magnitude > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  value = static_cast<std::int32_t>(magnitude);
  return true;
}

// The integer that a token stands for, or false when it is no integer.
bool ParseToken(std::string_view token, std::int32_t& value) {
  bool negative = false;
  if (token.starts_with('+') || token.starts_with('-')) {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  bool hex = true;
  if (token.starts_with("0x") || token.starts_with("0X")) {
    token.remove_prefix(2);
  } else if (token.starts_with('$') || token.starts_with('x') || token.starts_with('X')) {
    token.remove_prefix(1);
  } else {
    hex = false;
  }
  if (token.empty()) return false;
  return hex ? ParseHexDigits(token, negative, value) : ParseDecimalDigits(token, negative, value);
}

// The reading rules over the whole input at once: a position in the bytes
// before the first 0x1A, and the end error that the source gives once.
class StreamModel {
 public:
  StreamModel(std::string_view input, std::int32_t errorAtEnd)
      : bytes_(input.substr(0, input.find(kEndOfInput))),
        // Input cut by 0x1A never asks the source past its last byte.
        errorAtEnd_(input.find(kEndOfInput) == std::string_view::npos ? errorAtEnd : 0) {}

  Outcome Run(Op op) {
    Outcome outcome;
    switch (op) {
      case Op::kReadInteger:
        outcome.value = ReadInteger();
        break;
      case Op::kReadBounded:
        outcome.text = ReadLine(kBoundedLimit);
        break;
      case Op::kReadUnbounded:
        outcome.text = ReadLine(std::numeric_limits<std::size_t>::max());
        break;
      case Op::kFinishLine:
        FinishLine();
        break;
    }
    outcome.code = pending_;
    pending_ = 0;
    return outcome;
  }

 private:
  bool AtEnd() const { return position_ == bytes_.size(); }
  unsigned char Byte() const { return static_cast<unsigned char>(bytes_[position_]); }

  void SetCode(std::int32_t code) {
    if (pending_ == 0) pending_ = code;
  }

  // The source is asked past the end only once; later reads see the end.
  void LookPastEnd() {
    if (!endSeen_ && errorAtEnd_ != 0) SetCode(errorAtEnd_);
    endSeen_ = true;
  }

  std::int32_t ReadInteger() {
    while (!AtEnd() && Byte() <= 0x20) ++position_;
    if (AtEnd()) {
      LookPastEnd();
      return 0;
    }
    std::string token;
    while (token.size() < 32 && !AtEnd() && Byte() > 0x20) token += bytes_[position_++];
    // A full-length token stops without looking at the byte after it.
    if (token.size() < 32 && AtEnd()) LookPastEnd();
    std::int32_t value = 0;
    if (!ParseToken(token, value)) {
      SetCode(kInvalidNumber);
      return 0;
    }
    return value;
  }

  std::string ReadLine(std::size_t limit) {
    std::string text;
    for (;;) {
      if (AtEnd()) {
        LookPastEnd();
        break;
      }
      if (Byte() == '\n') break;
      if (Byte() == '\r') {
        ++position_;
        continue;
      }
      if (text.size() == limit) break;
      text += bytes_[position_++];
    }
    return text;
  }

  void FinishLine() {
    while (!AtEnd()) {
      if (bytes_[position_++] == '\n') return;
    }
    LookPastEnd();
  }

  std::string_view bytes_;
  std::int32_t errorAtEnd_;
  std::size_t position_ = 0;
  bool endSeen_ = false;
  std::int32_t pending_ = 0;
};

// The kinds of text that the line reads go into: a std::string that starts
// short, as the programs' bounded text does; texts without room, whose
// blocks are read through the stream's buffer; and texts with room, whose
// blocks are read straight into them.
enum class Texts { kShort, kRoomless, kRoomy };

// How far the source was read after each operation.
struct Transfers {
  std::vector<std::size_t> taken;
  std::vector<std::size_t> reads;

  bool operator==(const Transfers&) const = default;
};

// One line read into a new text of the kind `texts` names.
std::string ReadLineInto(runtime::InputStream& stream, Texts texts, std::size_t limit) {
  constexpr std::size_t kRoom = 4096;
  switch (texts) {
    case Texts::kShort: {
      // A line read replaces the text; stale bytes must not survive.
      std::string text = "stale";
      stream.ReadLine(text, limit);
      return text;
    }
    case Texts::kRoomless: {
      testing_support::RoomlessText text;
      stream.ReadLine(text, limit);
      return text.bytes;
    }
    case Texts::kRoomy:
      break;
  }
  if (limit == kBoundedLimit) {
    std::string text = testing_support::RoomyString("stale", kRoom);
    stream.ReadLine(text, limit);
    return text;
  }
  ByteString text = testing_support::RoomyByteString("stale", kRoom);
  stream.ReadLine(text, limit);
  return testing_support::TextBytes(text);
}

std::vector<Outcome> RunStream(const std::string& input, const std::vector<std::size_t>& chunks,
                               std::int32_t errorAtEnd, const std::vector<Op>& ops, Texts texts,
                               Transfers& transfers) {
  testing_support::MemorySource source(input, chunks, errorAtEnd);
  runtime::InputStream stream(source);
  std::vector<Outcome> outcomes;
  runtime::TakeIoError();
  for (const Op op : ops) {
    Outcome outcome;
    switch (op) {
      case Op::kReadInteger:
        outcome.value = stream.ReadInteger();
        break;
      case Op::kReadBounded:
        outcome.text = ReadLineInto(stream, texts, kBoundedLimit);
        break;
      case Op::kReadUnbounded:
        outcome.text = ReadLineInto(stream, texts, std::numeric_limits<std::size_t>::max());
        break;
      case Op::kFinishLine:
        stream.FinishLine();
        break;
    }
    outcome.code = runtime::TakeIoError().Code();
    if (op == Op::kReadBounded || op == Op::kReadUnbounded) {
      Check(outcome.text.find_first_of(std::string_view("\n\r\x1A", 3)) == std::string::npos,
            "a line read delivered LF, CR or 0x1A");
      Check(op != Op::kReadBounded || outcome.text.size() <= kBoundedLimit,
            "a bounded line read went past its limit");
    }
    Check(outcome.code == 0 || outcome.code == errorAtEnd ||
              (op == Op::kReadInteger && outcome.code == kInvalidNumber),
          "an operation left a code it cannot cause");
    outcomes.push_back(outcome);
    transfers.taken.push_back(source.Taken());
    transfers.reads.push_back(source.ReadCount());
  }
  return outcomes;
}

const char* OpName(Op op) {
  switch (op) {
    case Op::kReadInteger:
      return "ReadInteger";
    case Op::kReadBounded:
      return "ReadLine(255)";
    case Op::kReadUnbounded:
      return "ReadLine(unbounded)";
    case Op::kFinishLine:
      return "FinishLine";
  }
  return "?";
}

void Compare(const std::vector<Outcome>& expected, const std::vector<Outcome>& actual,
             const std::vector<Op>& ops, const char* run) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    std::fprintf(stderr,
                 "%s, operation %zu %s:\n  expected value %d code %d text %s\n"
                 "  actual   value %d code %d text %s\n",
                 run, i, OpName(ops[i]), expected[i].value, expected[i].code,
                 ShowBytes(expected[i].text).c_str(), actual[i].value, actual[i].code,
                 ShowBytes(actual[i].text).c_str());
    fuzzing::Fail("the input stream differs from the model");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Codes a refused read can leave: named ones and a system error number (EPIPE).
  static constexpr std::int32_t kEndErrors[] = {runtime::io_code::kFileAccessDenied, 32,
                                                runtime::io_code::kReadBeyondEndOfFile,
                                                runtime::io_code::kNotOpenForInput};
  fuzzing::FuzzBytes bytes(data, size);
  std::vector<std::size_t> chunks(bytes.Take() % 8 + 1);
  for (std::size_t& chunk : chunks) chunk = bytes.Take() % runtime::kStreamBufferSize + 1;
  const std::uint8_t flags = bytes.Take();
  const std::int32_t errorAtEnd = (flags & 1) != 0 ? kEndErrors[(flags >> 1) % 4] : 0;
  std::vector<Op> ops(bytes.Take() % 64 + 1);
  for (Op& op : ops) op = static_cast<Op>(bytes.Take() % 4);
  const std::string input = bytes.Rest();

  StreamModel model(input, errorAtEnd);
  std::vector<Outcome> expected;
  for (const Op op : ops) expected.push_back(model.Run(op));
  // The same operations in the chosen reads and in reads of the full buffer,
  // into each kind of text; those read through the buffer and those read
  // straight into the text read the source alike.
  for (const std::vector<std::size_t>& sizes : {chunks, std::vector<std::size_t>{}}) {
    const char* const run = sizes.empty() ? "whole reads" : "chosen chunks";
    Transfers buffered;
    Compare(expected, RunStream(input, sizes, errorAtEnd, ops, Texts::kRoomless, buffered), ops,
            run);
    for (const Texts texts : {Texts::kShort, Texts::kRoomy}) {
      Transfers direct;
      Compare(expected, RunStream(input, sizes, errorAtEnd, ops, texts, direct), ops, run);
      Check(direct == buffered, "reads straight into a text read the source differently");
    }
  }
  return 0;
}
