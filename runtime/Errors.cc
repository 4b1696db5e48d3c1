#include "runtime/Errors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {
namespace {

void AppendHex8(ReportText& report, std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[8];
  for (int i = 7; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  }
  report.Append(std::string_view(text, sizeof text));
}

}  // namespace

thread_local constinit IoError errors_detail::pendingIoError;

Exception::Exception(const std::string& message, const void* address)
    : std::runtime_error(message), address_(address) {}

const char* Exception::ClassName() const { return "Exception"; }

EInOutError::EInOutError(IoError code, const void* address)
    : Exception(IoErrorMessage(code), address), code_(code) {}

const char* EInOutError::ClassName() const { return "EInOutError"; }

// An empty message needs no memory; the text comes from what().
EOutOfMemory::EOutOfMemory(const void* address) : Exception(std::string(), address) {}

const char* EOutOfMemory::ClassName() const { return "EOutOfMemory"; }

const char* EOutOfMemory::what() const noexcept { return "Out of memory"; }

std::string IoErrorMessage(IoError code) {
  if (code.IsSystem()) return "I/O error " + std::to_string(code.Code());
  switch (code.Code()) {
    case io_code::kFileNotFound:
      return "File not found";
    case io_code::kInvalidFilename:
      return "Invalid filename";
    case io_code::kTooManyOpenFiles:
      return "Too many open files";
    case io_code::kFileAccessDenied:
      return "File access denied";
    case io_code::kReadBeyondEndOfFile:
      return "Read beyond end of file";
    case io_code::kDiskFull:
      return "Disk full";
    case io_code::kInvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code.Code());
  }
}

void SetIoError(IoError code) {
  if (!errors_detail::pendingIoError) errors_detail::pendingIoError = code;
}

IoError TakeIoError() {
  const IoError code = errors_detail::pendingIoError;
  errors_detail::pendingIoError = IoError();
  return code;
}

void CheckIo(const void* address) {
  const IoError code = TakeIoError();
  if (code) throw EInOutError(code, address);
}

ReportText ErrorReport(const Exception& error, std::string_view module, std::uint32_t offset) {
  const std::string_view message = error.what();
  ReportText report;
  report.Append("Exception ");
  report.Append(error.ClassName());
  report.Append(" in module ");
  report.Append(module);
  report.Append(" at ");
  AppendHex8(report, offset);
  report.Append(".\r\n");
  report.Append(message);
  if (!message.empty() && message.back() != '.') report.Append(".");
  report.Append("\r\n\r\n");
  return report;
}

}  // namespace runtime
