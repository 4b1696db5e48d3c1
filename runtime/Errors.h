#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/Compiler.h"
#include "runtime/Platform.h"

namespace runtime {

// The I/O error codes that the runtime gives names to: the message table's
// codes and the ones the runtime itself leaves pending. A system's own error
// number is passed through: on Windows in the table's numbering, for which
// the table was made; on POSIX as IoError::System, which the table never names.
namespace io_code {
inline constexpr std::int32_t kFileNotFound = 2;
inline constexpr std::int32_t kInvalidFilename = 3;
inline constexpr std::int32_t kTooManyOpenFiles = 4;
inline constexpr std::int32_t kFileAccessDenied = 5;
inline constexpr std::int32_t kReadBeyondEndOfFile = 100;
// A write that the system accepted without taking a byte.
inline constexpr std::int32_t kDiskFull = 101;
// Standard input is not open for reading.
inline constexpr std::int32_t kNotOpenForInput = 104;
// Standard output is not open for writing.
inline constexpr std::int32_t kNotOpenForOutput = 105;
// A typed token that is not a valid integer.
inline constexpr std::int32_t kInvalidNumericInput = 106;
}  // namespace io_code

// The root of the errors that end a program with the error report.
class Exception : public std::runtime_error {
 public:
  // An error with its message and the code address that raised it.
  Exception(const std::string& message, const void* address);
  // The class name that the error report shows.
  virtual const char* ClassName() const;
  // The code address that raised the error.
  const void* Address() const { return address_; }

 private:
  const void* address_;
};

// A console operation that failed, found by the I/O check.
class EInOutError : public Exception {
 public:
  // The error for a pending I/O error, raised at `address`.
  EInOutError(IoError code, const void* address);
  const char* ClassName() const override;
  // The I/O error code.
  std::int32_t Code() const { return code_.Code(); }

 private:
  IoError code_;
};

// Memory ran out; its report is built without asking for more.
class EOutOfMemory : public Exception {
 public:
  // The error for memory that ran out while the code at `address` ran.
  explicit EOutOfMemory(const void* address);
  const char* ClassName() const override;
  const char* what() const noexcept override;
};

// The message that goes with an I/O error: the table's for its own
// numbering, "I/O error N" for a system number.
std::string IoErrorMessage(IoError code);

namespace errors_detail {
// This thread's pending I/O error; only SetIoError and TakeIoError change it.
extern thread_local constinit IoError pendingIoError;
}  // namespace errors_detail

// Whether an I/O error is pending: the look that every statement's end takes
// first, kept inline since nothing is pending almost always.
inline bool IoErrorPending() { return static_cast<bool>(errors_detail::pendingIoError); }

// Leaves `code` as this thread's pending I/O error unless one is pending already.
void SetIoError(IoError code);

// Clears this thread's pending I/O error and returns it, none when there was none.
IoError TakeIoError();

// Raises EInOutError at `address` when an I/O error is pending, clearing it.
void CheckIo(const void* address);

// The error report, held in place so that building it needs no memory.
class ReportText {
 public:
  // The most bytes a report holds.
  static constexpr std::size_t kCapacity = 1024;
  // Appends `text`, cutting it where the room ends.
  RUNTIME_ALWAYS_INLINE void Append(std::string_view text) { AppendLeaving(text, 0); }
  // Appends `text`, cut where only `reserve` bytes of room would be left;
  // inlined, so that the copy is made where the report is an object of known
  // size, which the fortified copy then checks (out of line it would only
  // see a pointer).
  RUNTIME_ALWAYS_INLINE void AppendLeaving(std::string_view text, std::size_t reserve) {
    const std::size_t room = sizeof bytes_ - size_;
    const std::size_t size = std::min(text.size(), room > reserve ? room - reserve : 0);
    std::memcpy(bytes_ + size_, text.data(), size);
    size_ += size;
  }
  // The report built so far.
  std::string_view View() const { return std::string_view(bytes_, size_); }

 private:
  char bytes_[kCapacity];
  std::size_t size_ = 0;
};

// The three lines of the error report for `error`, in the program's own code
// page; the platform converts them as it writes standard error. A module
// name too long for the report is cut, so that the message and every line
// end always stand.
ReportText ErrorReport(const Exception& error, std::string_view module, std::uint32_t offset);

// `name` with each control character shown as `?`: the C0 controls and DEL,
// and in a UTF-8 name the C1 controls U+0080-U+009F too, so that a file's
// name can neither drive a terminal nor forge the lines of a report. It is
// written to `buffer`, of `size` bytes, which may be where `name` is, and cut
// where the room ends.
std::string_view ReplaceControls(std::string_view name, bool utf8, char* buffer, std::size_t size);

}  // namespace runtime
