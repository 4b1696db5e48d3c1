/*
 * Errors pass through two stages here. A failed transfer leaves its code in a per-thread slot,
 * where the first one stays until CheckIo takes it out and throws it as an exception. ErrorReport
 * then turns an exception, a module name and a code offset into text of fixed capacity.
 * ReplaceControls stands apart: it rewrites a name into the caller's buffer.
 */
#include "runtime/Errors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {
namespace {

// The hexadecimal digits of a code location in the report.
constexpr std::size_t kOffsetDigits = 8;

void AppendHex8(ReportText& report, std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[kOffsetDigits];
  // Fills from the last digit back, so leading zeros stay: 0x1A2B gives "00001A2B".
  for (std::size_t i = kOffsetDigits; i > 0; --i, value >>= 4) text[i - 1] = kDigits[value & 0xF];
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
  // Tested before the table, since a system number may equal a table code with another meaning:
  // System(2) gives "I/O error 2", not "File not found".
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
  // The slot is emptied before the throw, so a handler that carries on starts with nothing
  // pending.
  const IoError code = TakeIoError();
  if (code) throw EInOutError(code, address);
}

ReportText ErrorReport(const Exception& error, std::string_view module, std::uint32_t offset) {
  constexpr std::string_view kAt = " at ";
  constexpr std::string_view kLineEnd = ".\r\n";
  constexpr std::string_view kEnd = "\r\n\r\n";
  const std::string_view message = error.what();
  // A message that is empty or already ends in a full stop gets no other.
  const std::string_view stop = !message.empty() && message.back() != '.' ? "." : "";
  ReportText report;
  report.Append("Exception ");
  report.Append(error.ClassName());
  report.Append(" in module ");
  // Holds back room for all that follows the name: for "Out of memory" that is 4 + 8 + 3 + 13 + 1
  // + 4 = 33 bytes, so the name ends by byte 991 of 1024.
  report.AppendLeaving(module, kAt.size() + kOffsetDigits + kLineEnd.size() + message.size() +
                                   stop.size() + kEnd.size());
  report.Append(kAt);
  AppendHex8(report, offset);
  report.Append(kLineEnd);
  report.AppendLeaving(message, stop.size() + kEnd.size());
  report.Append(stop);
  report.Append(kEnd);
  return report;
}

std::string_view ReplaceControls(std::string_view name, bool utf8, char* buffer, std::size_t size) {
  std::size_t put = 0;
  for (std::size_t i = 0; i < name.size() && put < size; ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // U+0080-U+009F in UTF-8: C2 then 80-9F.
    const bool c1 = utf8 && byte == 0xC2 && i + 1 < name.size() &&
                    (static_cast<unsigned char>(name[i + 1]) & 0xE0) == 0x80;
    // Steps over the second byte, so that C2 85 gives one `?`.
    if (c1) ++i;
    // `put` never passes `i`, so writing over the name itself destroys no unread byte.
    buffer[put++] = byte < 0x20 || byte == 0x7F || c1 ? '?' : name[i];
  }
  return std::string_view(buffer, put);
}

}  // namespace runtime
