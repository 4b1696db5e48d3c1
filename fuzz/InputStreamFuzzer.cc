// The console input stream against a model of its reading rules, under
// fuzzer-chosen read sizes and operation sequences, its line reads into texts
// with and without room, and its read of many integers at once against as
// many single reads, down to the source's reads.
//
// Input layout: [chunk count][chunk sizes...][flags][op count][ops...] and
// the rest is the bytes that the stream reads. An op is a byte, its value
// modulo 5 the operation; a read of many integers is followed by one more
// byte, whose low 7 bits modulo 65 give how many, and whose top bit leaves
// an error pending before the call. A line read to the end of the line
// follows the ops, to show the bytes they left.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzBytes.h"
#include "runtime/Errors.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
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
// The error left pending before a read of many integers: no read leaves it.
constexpr std::int32_t kPendingBefore = runtime::io_code::kDiskFull;

enum class OpKind { kReadInteger, kReadBounded, kReadUnbounded, kFinishLine, kReadIntegers };

struct Op {
  OpKind kind = OpKind::kReadInteger;
  // How many integers a read of many reads.
  std::size_t count = 0;
  // Whether an error stands pending as a read of many starts.
  bool pendingBefore = false;
};

// What one operation delivered, with the pending code it left.
struct Outcome {
  std::int32_t value = 0;
  std::vector<std::int32_t> values;
  std::string text;
  std::int32_t code = 0;

  bool operator==(const Outcome&) const = default;
};

// An operation's outcome with what the source had handed out after it.
struct Trace {
  Outcome outcome;
  std::size_t taken = 0;
  std::size_t reads = 0;

  bool operator==(const Trace&) const = default;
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
    switch (op.kind) {
      case OpKind::kReadInteger:
        outcome.value = ReadInteger();
        break;
      case OpKind::kReadBounded:
        outcome.text = ReadLine(kBoundedLimit);
        break;
      case OpKind::kReadUnbounded:
        outcome.text = ReadLine(std::numeric_limits<std::size_t>::max());
        break;
      case OpKind::kFinishLine:
        FinishLine();
        break;
      case OpKind::kReadIntegers:
        if (op.pendingBefore) SetCode(kPendingBefore);
        outcome.values = ReadIntegers(op.count);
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

  // Single reads, up to `count`, stopping after the first that leaves an error.
  std::vector<std::int32_t> ReadIntegers(std::size_t count) {
    std::vector<std::int32_t> values;
    while (values.size() < count) {
      values.push_back(ReadInteger());
      if (pending_ != 0) break;
    }
    return values;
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
// short, as the programs' bounded text does; texts without room to spare;
// and texts with room, which must be filled alike.
enum class Texts { kShort, kRoomless, kRoomy };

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

// How a stream does a read of many integers: in one call, or as that many
// single reads that stop after the first to leave an error pending.
enum class Many { kAtOnce, kOneByOne };

std::vector<std::int32_t> ReadMany(runtime::InputStream& stream, std::size_t count, Many many) {
  std::vector<std::int32_t> values;
  if (many == Many::kOneByOne) {
    while (values.size() < count) {
      values.push_back(stream.ReadInteger());
      if (runtime::IoErrorPending()) break;
    }
    return values;
  }
  // Exactly `count` elements, so that a write past them meets the address sanitizer.
  std::vector<std::int32_t> room(count);
  const std::size_t read = stream.ReadIntegers(room.data(), count);
  Check(read <= count, "a read of many integers told of more than it was asked for");
  values.assign(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(read));
  return values;
}

Outcome RunOp(runtime::InputStream& stream, Op op, Many many, Texts texts) {
  Outcome outcome;
  switch (op.kind) {
    case OpKind::kReadInteger:
      outcome.value = stream.ReadInteger();
      break;
    case OpKind::kReadBounded:
      outcome.text = ReadLineInto(stream, texts, kBoundedLimit);
      break;
    case OpKind::kReadUnbounded:
      outcome.text = ReadLineInto(stream, texts, std::numeric_limits<std::size_t>::max());
      break;
    case OpKind::kFinishLine:
      stream.FinishLine();
      break;
    case OpKind::kReadIntegers:
      if (op.pendingBefore) runtime::SetIoError(kPendingBefore);
      outcome.values = ReadMany(stream, op.count, many);
      break;
  }
  outcome.code = runtime::TakeIoError().Code();
  return outcome;
}

// What holds for an outcome whatever the input.
void CheckOutcome(const Outcome& outcome, Op op, std::int32_t errorAtEnd) {
  if (op.kind == OpKind::kReadBounded || op.kind == OpKind::kReadUnbounded) {
    Check(outcome.text.find_first_of(std::string_view("\n\r\x1A", 3)) == std::string::npos,
          "a line read delivered LF, CR or 0x1A");
    Check(op.kind != OpKind::kReadBounded || outcome.text.size() <= kBoundedLimit,
          "a bounded line read went past its limit");
  }
  const bool readsIntegers = op.kind == OpKind::kReadInteger || op.kind == OpKind::kReadIntegers;
  Check(outcome.code == 0 || outcome.code == errorAtEnd ||
            (readsIntegers && outcome.code == kInvalidNumber) ||
            (op.pendingBefore && outcome.code == kPendingBefore),
        "an operation left a code it cannot cause");
}

std::vector<Trace> RunStream(const std::string& input, const std::vector<std::size_t>& chunks,
                             std::int32_t errorAtEnd, const std::vector<Op>& ops, Many many,
                             Texts texts) {
  testing_support::MemorySource source(input, chunks, errorAtEnd);
  runtime::InputStream stream(source);
  std::vector<Trace> traces;
  runtime::TakeIoError();
  for (const Op op : ops) {
    const Outcome outcome = RunOp(stream, op, many, texts);
    CheckOutcome(outcome, op, errorAtEnd);
    traces.push_back({outcome, source.Taken(), source.ReadCount()});
  }
  return traces;
}

std::string OpName(Op op) {
  switch (op.kind) {
    case OpKind::kReadInteger:
      return "ReadInteger";
    case OpKind::kReadBounded:
      return "ReadLine(255)";
    case OpKind::kReadUnbounded:
      return "ReadLine(unbounded)";
    case OpKind::kFinishLine:
      return "FinishLine";
    case OpKind::kReadIntegers:
      return "ReadIntegers(" + std::to_string(op.count) + ")" +
             (op.pendingBefore ? " with an error pending" : "");
  }
  return "?";
}

std::string ShowOutcome(const Outcome& outcome) {
  std::string shown = "value " + std::to_string(outcome.value) + " values [";
  for (std::size_t i = 0; i < outcome.values.size(); ++i) {
    shown += (i == 0 ? "" : " ") + std::to_string(outcome.values[i]);
  }
  return shown + "] code " + std::to_string(outcome.code) + " text " + ShowBytes(outcome.text);
}

std::string ShowSource(const Trace& trace) {
  return ", source taken " + std::to_string(trace.taken) + " in " + std::to_string(trace.reads) +
         " reads";
}

[[noreturn]] void Differ(const char* run, std::size_t index, Op op, const std::string& expected,
                         const std::string& actual, const char* what) {
  std::fprintf(stderr, "%s, operation %zu %s:\n  expected %s\n  actual   %s\n", run, index,
               OpName(op).c_str(), expected.c_str(), actual.c_str());
  fuzzing::Fail(what);
}

void CompareToModel(const std::vector<Outcome>& expected, const std::vector<Trace>& actual,
                    const std::vector<Op>& ops, const char* run) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (expected[i] == actual[i].outcome) continue;
    Differ(run, i, ops[i], ShowOutcome(expected[i]), ShowOutcome(actual[i].outcome),
           "the input stream differs from the model");
  }
}

// The reads of many at once against the same reads one by one, the source's
// reads included, after every operation.
void CompareToSingleReads(const std::vector<Trace>& expected, const std::vector<Trace>& actual,
                          const std::vector<Op>& ops, const char* run) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    Differ(run, i, ops[i], ShowOutcome(expected[i].outcome) + ShowSource(expected[i]),
           ShowOutcome(actual[i].outcome) + ShowSource(actual[i]),
           "a read of many integers differs from as many single reads");
  }
}

// Whether two runs read the source alike, after every operation.
bool ReadAlike(const std::vector<Trace>& one, const std::vector<Trace>& other) {
  for (std::size_t i = 0; i < one.size(); ++i) {
    if (one[i].taken != other[i].taken || one[i].reads != other[i].reads) return false;
  }
  return true;
}

// The operations in reads of `chunks`, against the model's outcomes; with
// each read of many done as single reads, against themselves; and with the
// line reads into texts with room, against those into texts without, which
// must read the source alike.
void CheckReads(const std::string& input, const std::vector<std::size_t>& chunks,
                std::int32_t errorAtEnd, const std::vector<Op>& ops,
                const std::vector<Outcome>& expected, const char* run) {
  const std::vector<Trace> buffered =
      RunStream(input, chunks, errorAtEnd, ops, Many::kAtOnce, Texts::kRoomless);
  CompareToModel(expected, buffered, ops, run);
  CompareToSingleReads(RunStream(input, chunks, errorAtEnd, ops, Many::kOneByOne, Texts::kRoomless),
                       buffered, ops, run);
  for (const Texts texts : {Texts::kShort, Texts::kRoomy}) {
    const std::vector<Trace> direct =
        RunStream(input, chunks, errorAtEnd, ops, Many::kAtOnce, texts);
    CompareToModel(expected, direct, ops, run);
    Check(ReadAlike(direct, buffered), "reads into a text with room read the source differently");
  }
}

Op TakeOp(fuzzing::FuzzBytes& bytes) {
  Op op;
  op.kind = static_cast<OpKind>(bytes.Take() % 5);
  if (op.kind == OpKind::kReadIntegers) {
    const std::uint8_t many = bytes.Take();
    op.count = (many & 0x7Fu) % 65;
    op.pendingBefore = (many & 0x80u) != 0;
  }
  return op;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Codes a refused read can leave: named ones and a system error number (EPIPE).
  static constexpr std::int32_t kEndErrors[] = {runtime::io_code::kFileAccessDenied, 32,
                                                runtime::io_code::kReadBeyondEndOfFile,
                                                runtime::io_code::kNotOpenForInput};
  fuzzing::FuzzBytes bytes(data, size);
  std::vector<std::size_t> chunks(bytes.Take() % 8 + 1);
  for (std::size_t& chunk : chunks) chunk = bytes.Take() % runtime::kBlockSize + 1;
  const std::uint8_t flags = bytes.Take();
  const std::int32_t errorAtEnd = (flags & 1) != 0 ? kEndErrors[(flags >> 1) % 4] : 0;
  std::vector<Op> ops(bytes.Take() % 64 + 1);
  for (Op& op : ops) op = TakeOp(bytes);
  ops.push_back({OpKind::kReadUnbounded});
  const std::string input = bytes.Rest();

  StreamModel model(input, errorAtEnd);
  std::vector<Outcome> expected;
  for (const Op op : ops) expected.push_back(model.Run(op));
  // The same operations in the chosen reads and in reads of the full buffer.
  CheckReads(input, chunks, errorAtEnd, ops, expected, "chosen chunks");
  CheckReads(input, {}, errorAtEnd, ops, expected, "whole reads");
  return 0;
}
