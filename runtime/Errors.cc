#include "runtime/Errors.h"

#include <cstdint>
#include <string>

namespace runtime {
namespace {

thread_local std::int32_t pendingIoError = 0;

std::string Hex8(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  }
  return text;
}

}  // namespace

Exception::Exception(const std::string& message, const void* address)
    : std::runtime_error(message), address_(address) {}

const char* Exception::ClassName() const { return "Exception"; }

EInOutError::EInOutError(std::int32_t code, const void* address)
    : Exception(IoErrorMessage(code), address), code_(code) {}

const char* EInOutError::ClassName() const { return "EInOutError"; }

std::string IoErrorMessage(std::int32_t code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

void SetIoError(std::int32_t code) {
  if (pendingIoError == 0) pendingIoError = code;
}

std::int32_t TakeIoError() {
  const std::int32_t code = pendingIoError;
  pendingIoError = 0;
  return code;
}

void CheckIo(const void* address) {
  const std::int32_t code = TakeIoError();
  if (code != 0) throw EInOutError(code, address);
}

std::string ErrorReport(const Exception& error, const std::string& module, std::uint32_t offset) {
  std::string message = error.what();
  if (!message.empty() && message.back() != '.') message += '.';
  std::string report = "Exception ";
  report += error.ClassName();
  report += " in module ";
  report += module;
  report += " at ";
  report += Hex8(offset);
  report += ".\r\n";
  report += message;
  report += "\r\n\r\n";
  return report;
}

}  // namespace runtime
