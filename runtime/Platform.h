#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The one door from the console runtime to the operating system. Each
// platform implements it in a source of its own; nothing else in the project
// includes a system header.
namespace runtime {

// What one read from a byte source delivered.
struct ReadResult {
  std::size_t count = 0;   // bytes placed in the buffer; 0 with no error is the end
  std::int32_t error = 0;  // the I/O error code of a refused read, or 0
};

// A stream of bytes that the input stream refills its buffer from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads at most `capacity` bytes into `buffer`.
  virtual ReadResult Read(char* buffer, std::size_t capacity) = 0;
};

// A destination that the output stream and the error report write to.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes, returning 0 or the I/O error code of the refusal.
  virtual std::int32_t Write(const char* data, std::size_t size) = 0;
  // Tells whether the sink is a console, which gets every statement at once.
  virtual bool IsConsole() = 0;
};

// The process's standard input.
ByteSource& StandardInput();

// The process's standard output.
ByteSink& StandardOutput();

// The process's standard error, where the error report goes.
ByteSink& StandardError();

// The file name of the running executable, without its directory; it is
// found without asking for memory, so that a report can name it when none is left.
std::string_view ModuleName();

// The offset of a code address from the executable's load address.
std::uint32_t ImageOffset(const void* address);

}  // namespace runtime
