#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "runtime/Compiler.h"
#include "runtime/Errors.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
#include "runtime/Platform.h"

// The console statements of the programs. Each call is one statement: it
// does its transfers in order, and at its end a write statement flushes to a
// console, and every statement runs the I/O check.
namespace runtime {

// A text that a line read fills with at most `Capacity` bytes.
template <std::size_t Capacity>
struct BoundedText {
  std::string text;
};

// Binds the console to other devices, as tests and fuzzers do; the standard
// streams are bound on first use otherwise.
void AttachConsole(ByteSource& input, ByteSink& output, ByteSink& error);

// The console's input stream, opened on first use.
InputStream& ConsoleInput();

// The console's output stream, opened on first use.
OutputStream& ConsoleOutput();

// Ends a write statement: the console flush, then the I/O check.
void EndWriteStatement();

// The I/O check of a read statement that has an error pending; out of line,
// so that the address it returns to names the statement.
void CheckReadStatement();

// Ends a read statement with the I/O check, whose first look is inline,
// since almost always nothing is pending and then the check does nothing.
RUNTIME_ALWAYS_INLINE void EndReadStatement() {
  if (IoErrorPending()) CheckReadStatement();
}

// Ends the program's dialogue: what is buffered goes out, and the I/O check.
void CloseConsole();

// Runs `dialogue` as a whole program: on a normal end what is buffered goes
// out and the result is exit code 0; any raised error, running out of memory
// included, writes what is buffered and then the error report, for exit code 1.
int RunProgram(void (*dialogue)());

namespace console_detail {

inline void Put(OutputStream& out, std::string_view text) { out.WriteText(text); }
inline void Put(OutputStream& out, char c) { out.WriteChar(c); }
template <std::integral Integer>
requires(!std::same_as<Integer, char> && !std::same_as<Integer, bool>) void Put(OutputStream& out,
                                                                                Integer value) {
  static_assert(std::numeric_limits<Integer>::digits <= 31, "a console integer has 32 bits");
  out.WriteInteger(static_cast<std::int32_t>(value));
}

template <std::integral Integer>
requires(!std::same_as<Integer, bool>) void Take(InputStream& in, Integer& value) {
  // A narrower variable keeps the low bits of the 32-bit value read.
  value = static_cast<Integer>(in.ReadInteger());
}
template <typename Text>
requires requires(Text& text, const char* data, std::size_t size) {
  text.clear();
  text.append(data, size);
  text.capacity();
}
void Take(InputStream& in, Text& text) {
  in.ReadLine(text, std::numeric_limits<std::size_t>::max());
}
template <std::size_t Capacity>
void Take(InputStream& in, BoundedText<Capacity>& bounded) {
  in.ReadLine(bounded.text, Capacity);
}

}  // namespace console_detail

// The statement that writes its items with nothing between them.
template <typename... Items>
void Write(const Items&... items) {
  OutputStream& out = ConsoleOutput();
  (console_detail::Put(out, items), ...);
  EndWriteStatement();
}

// The statement that writes its items and then a line end.
template <typename... Items>
void WriteLn(const Items&... items) {
  OutputStream& out = ConsoleOutput();
  (console_detail::Put(out, items), ...);
  out.WriteLineEnd();
  EndWriteStatement();
}

// The statement that reads its items and leaves the rest of the line.
template <typename... Items>
void Read(Items&... items) {
  InputStream& in = ConsoleInput();
  (console_detail::Take(in, items), ...);
  EndReadStatement();
}

// The statements Read(item) for each of `items` in turn, in one call: the
// same bytes taken, the same refills, and the I/O check after each item.
inline void ReadEach(std::span<std::int32_t> items) {
  InputStream& in = ConsoleInput();
  std::size_t done = 0;
  while (done != items.size()) {
    done += in.ReadIntegers(items.data() + done, items.size() - done);
    EndReadStatement();
  }
}

// The statement that reads its items and then finishes the line.
template <typename... Items>
void ReadLn(Items&... items) {
  InputStream& in = ConsoleInput();
  (console_detail::Take(in, items), ...);
  in.FinishLine();
  EndReadStatement();
}

}  // namespace runtime
