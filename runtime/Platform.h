#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The one door from the console runtime to the operating system. Each
// platform implements it in a backend of its own; nothing else in the
// programs includes a system header (only test drivers do, to run them).
namespace runtime {

// The size of a block: each stream's buffer, and so the most bytes of any
// one transfer between a stream and its device.
inline constexpr std::size_t kBlockSize = 128;

// An I/O error code and the numbering it follows, as std::error_code keeps a
// category beside its value; a code of 0 is no error.
class IoError {
 public:
  constexpr IoError() = default;
  // A code in the numbering of the message table: the runtime's own codes,
  // and the system's numbers where the table was made for them (Windows).
  constexpr IoError(std::int32_t code) : code_(code) {}
  // A system error number that the message table does not know (errno), told as the number.
  static constexpr IoError System(std::int32_t number) {
    IoError error(number);
    error.system_ = true;
    return error;
  }
  // The number itself.
  constexpr std::int32_t Code() const { return code_; }
  // Whether the number is the system's own, outside the message table.
  constexpr bool IsSystem() const { return system_; }
  // Whether there is an error.
  explicit constexpr operator bool() const { return code_ != 0; }
  // Two errors are the same when both the number and its numbering are.
  friend constexpr bool operator==(IoError, IoError) = default;

 private:
  std::int32_t code_ = 0;
  bool system_ = false;
};

// What one read from a byte source delivered.
struct ReadResult {
  std::size_t count = 0;  // bytes placed in the buffer; 0 with no error is the end
  IoError error;          // the error of a refused read, or none
};

// A stream of bytes that the input stream refills its buffer from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads at most `capacity` bytes into `buffer`, in one read of the system.
  [[nodiscard]] virtual ReadResult ReadSome(char* buffer, std::size_t capacity) = 0;
};

// A destination that the output stream and the error report write to.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes, returning no error or the error of the refusal.
  [[nodiscard]] virtual IoError WriteAll(const char* data, std::size_t size) = 0;
  // Tells whether the sink is a console, which gets every statement at once.
  virtual bool IsConsole() = 0;
};

// The process's standard input.
ByteSource& StandardInput();

// The process's standard output.
ByteSink& StandardOutput();

// The process's standard error, where the error report goes.
ByteSink& StandardError();

// The file name of the running executable, without its directory, in the
// form StandardError() takes (UTF-8 on Windows), each control character in
// it shown as `?`; it is found without asking for memory, so that a report
// can name it when none is left.
std::string_view ModuleName();

// The offset of a code address from the executable's load address.
std::uint32_t ImageOffset(const void* address);

}  // namespace runtime
