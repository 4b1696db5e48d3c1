#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace runtime {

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
  // The error for a pending I/O code, raised at `address`.
  EInOutError(std::int32_t code, const void* address);
  const char* ClassName() const override;
  // The I/O error code.
  std::int32_t Code() const { return code_; }

 private:
  std::int32_t code_;
};

// The message that goes with an I/O error code.
std::string IoErrorMessage(std::int32_t code);

// Leaves `code` as this thread's pending I/O error unless one is pending already.
void SetIoError(std::int32_t code);

// Clears this thread's pending I/O error and returns it, 0 when there was none.
std::int32_t TakeIoError();

// Raises EInOutError at `address` when an I/O error is pending, clearing it.
void CheckIo(const void* address);

// The three lines of the error report for `error`, before any recoding.
std::string ErrorReport(const Exception& error, const std::string& module, std::uint32_t offset);

}  // namespace runtime
