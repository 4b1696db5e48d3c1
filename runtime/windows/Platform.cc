// The console runtime's door to Windows. Files, pipes and devices get the
// stream bytes as they are through ReadFile and WriteFile; no C runtime
// stream stands between, so nothing translates line ends. Only a console
// (a handle that GetConsoleMode accepts) is recoded: its UTF-16 text is
// converted from and to CP866 here, so that every console shows the
// programs' text whatever code page it is set to, and none is changed.
// Every conversion is kernel32's, so the programs link no USER32.
#include "runtime/Platform.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/Errors.h"

namespace runtime {
namespace {

// The code page of the programs' bytes.
constexpr UINT kProgramCodePage = 866;
// The most bytes or UTF-16 units moved by one call, a batch, a block's worth:
// each CP866 byte is one unit.
constexpr std::size_t kBatch = kBlockSize;
// The most UTF-16 units of a path on Windows, its terminating null included.
constexpr DWORD kLongestPath = 32768;
// The most UTF-16 units of the report: never more than its bytes.
constexpr std::size_t kReportUnits = ReportText::kCapacity;
// Raised for nothing: it only tells the system's filter what is being asked.
constexpr DWORD kReportException = 0xE0524550;

IoError RefusalCode(std::int32_t notOpen) {
  const DWORD error = GetLastError();
  return error == ERROR_INVALID_HANDLE ? notOpen : static_cast<std::int32_t>(error);
}

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

DWORD BatchSize(std::size_t size) { return static_cast<DWORD>(std::min(size, kBatch)); }

// Writes UTF-16 text to a console, which shows it whatever its code page.
IoError WriteConsoleUnits(HANDLE console, const wchar_t* units, DWORD count) {
  while (count > 0) {
    DWORD put = 0;
    if (!WriteConsoleW(console, units, count, &put, nullptr)) {
      return RefusalCode(io_code::kNotOpenForOutput);
    }
    if (put == 0) return io_code::kDiskFull;
    units += put;
    count -= put;
  }
  return {};
}

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Converts UTF-16 to CP866, one byte for each character, with '?' for what
// CP866 lacks; a surrogate pair is one character outside it.
std::size_t ToProgramBytes(const wchar_t* units, std::size_t count, char* bytes) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) {
    char& byte = bytes[size++];
    byte = '?';
    if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) {
      if (IsHighSurrogate(units[i]) && i + 1 < count && IsLowSurrogate(units[i + 1])) ++i;
      continue;
    }
    BOOL lacking = FALSE;
    const int made = WideCharToMultiByte(kProgramCodePage, WC_NO_BEST_FIT_CHARS, &units[i], 1,
                                         &byte, 1, "?", &lacking);
    if (made != 1 || lacking) byte = '?';
  }
  return size;
}

class FileSource final : public ByteSource {
 public:
  explicit FileSource(HANDLE handle) : handle_(handle) {}

  ReadResult ReadSome(char* buffer, std::size_t capacity) override {
    DWORD got = 0;
    if (ReadFile(handle_, buffer, BatchSize(capacity), &got, nullptr)) return {got, {}};
    // The writer of a pipe has gone: that is its end, not a failure.
    if (GetLastError() == ERROR_BROKEN_PIPE) return {};
    return {0, RefusalCode(io_code::kNotOpenForInput)};
  }

 private:
  HANDLE handle_;
};

// Typed text, read as UTF-16 and handed over as CP866 bytes; what does not
// fit the reader's buffer waits for the next read.
class ConsoleSource final : public ByteSource {
 public:
  explicit ConsoleSource(HANDLE handle) : handle_(handle) {}

  ReadResult ReadSome(char* buffer, std::size_t capacity) override {
    IoError error;
    while (start_ == end_) {
      if (!Fill(error)) return {0, error};
    }
    const std::size_t count = std::min(capacity, end_ - start_);
    std::copy_n(bytes_ + start_, count, buffer);
    start_ += count;
    return {count, {}};
  }

 private:
  // Reads the next batch of typed text, holding back a pair's first half
  // until its second comes; false at the end, or on a refusal left in `error`.
  bool Fill(IoError& error) {
    std::size_t units = 0;
    if (carried_ != 0) units_[units++] = carried_;
    carried_ = 0;
    DWORD got = 0;
    if (!ReadConsoleW(handle_, units_ + units, static_cast<DWORD>(kBatch - units), &got, nullptr)) {
      error = RefusalCode(io_code::kNotOpenForInput);
      return false;
    }
    if (got == 0 && units == 0) return false;
    units += got;
    if (got != 0 && IsHighSurrogate(units_[units - 1])) carried_ = units_[--units];
    start_ = 0;
    end_ = ToProgramBytes(units_, units, bytes_);
    return true;
  }

  HANDLE handle_;
  wchar_t units_[kBatch];
  wchar_t carried_ = 0;
  char bytes_[kBatch];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

class FileSink final : public ByteSink {
 public:
  explicit FileSink(HANDLE handle) : handle_(handle) {}

  IoError WriteAll(const char* data, std::size_t size) override {
    while (size > 0) {
      DWORD put = 0;
      const DWORD count = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
      if (!WriteFile(handle_, data, count, &put, nullptr)) {
        return RefusalCode(io_code::kNotOpenForOutput);
      }
      if (put == 0) return io_code::kDiskFull;
      data += put;
      size -= put;
    }
    return {};
  }

  bool IsConsole() override { return GetFileType(handle_) == FILE_TYPE_CHAR; }

 private:
  HANDLE handle_;
};

// Bytes of `codePage` shown on a console as the characters they stand for.
class ConsoleSink final : public ByteSink {
 public:
  ConsoleSink(HANDLE handle, UINT codePage) : handle_(handle), codePage_(codePage) {}

  IoError WriteAll(const char* data, std::size_t size) override {
    while (size > 0) {
      const DWORD batch = BatchSize(size);
      wchar_t units[kBatch];
      const int count = MultiByteToWideChar(codePage_, 0, data, static_cast<int>(batch), units,
                                            static_cast<int>(kBatch));
      if (count <= 0) return RefusalCode(io_code::kNotOpenForOutput);
      if (const IoError refused = WriteConsoleUnits(handle_, units, static_cast<DWORD>(count))) {
        return refused;
      }
      data += batch;
      size -= batch;
    }
    return {};
  }

  bool IsConsole() override { return true; }

 private:
  HANDLE handle_;
  UINT codePage_;
};

// The filter that takes every error to the handler. A function of its own,
// since the system calls it as WINAPI, which on 32-bit Windows is __stdcall:
// a lambda converts only to a pointer of the default convention.
LONG WINAPI TakeEveryException(EXCEPTION_POINTERS* /*pointers*/) {
  return EXCEPTION_EXECUTE_HANDLER;
}

// Where the error report goes. It comes in one write, ASCII save the module
// name in UTF-8, and is converted whole, so that no character is split: a
// console gets it as UTF-16, which reads right whatever the console's code
// page; a file or a pipe gets it in the OEM code page. Its buffers are its
// own, since memory may be what ran out.
class ReportSink final : public ByteSink {
 public:
  ReportSink(HANDLE handle, ByteSink& device) : handle_(handle), device_(device) {}

  IoError WriteAll(const char* data, std::size_t size) override {
    if (size == 0 || !SystemWantsReport()) return {};
    const int count = MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(size), units_,
                                          static_cast<int>(kReportUnits));
    if (count <= 0) return static_cast<std::int32_t>(GetLastError());
    if (IsConsoleHandle(handle_)) {
      return WriteConsoleUnits(handle_, units_, static_cast<DWORD>(count));
    }
    const int made = WideCharToMultiByte(CP_OEMCP, 0, units_, count, oem_,
                                         static_cast<int>(sizeof oem_), nullptr, nullptr);
    if (made <= 0) return static_cast<std::int32_t>(GetLastError());
    return device_.WriteAll(oem_, static_cast<std::size_t>(made));
  }

  bool IsConsole() override { return device_.IsConsole(); }

 private:
  // Asks the system's filter, which declines when a debugger is there to
  // take the error; without one it turns to the filter set here.
  static bool SystemWantsReport() {
    SetUnhandledExceptionFilter(TakeEveryException);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = kReportException;
    CONTEXT context = {};
    EXCEPTION_POINTERS pointers = {&record, &context};
    return UnhandledExceptionFilter(&pointers) != EXCEPTION_CONTINUE_SEARCH;
  }

  HANDLE handle_;
  ByteSink& device_;
  wchar_t units_[kReportUnits];
  // A double-byte OEM code page takes two bytes for a unit.
  char oem_[2 * kReportUnits];
};

// The three standard streams, opened together on the console's first use;
// each one is recoded only if it is a console.
struct StandardStreams {
  StandardStreams()
      : inputHandle(GetStdHandle(STD_INPUT_HANDLE)),
        outputHandle(GetStdHandle(STD_OUTPUT_HANDLE)),
        errorHandle(GetStdHandle(STD_ERROR_HANDLE)),
        fileInput(inputHandle),
        consoleInput(inputHandle),
        fileOutput(outputHandle),
        consoleOutput(outputHandle, kProgramCodePage),
        fileError(errorHandle),
        input(IsConsoleHandle(inputHandle) ? static_cast<ByteSource&>(consoleInput) : fileInput),
        output(IsConsoleHandle(outputHandle) ? static_cast<ByteSink&>(consoleOutput) : fileOutput),
        report(errorHandle, fileError) {}

  HANDLE inputHandle;
  HANDLE outputHandle;
  HANDLE errorHandle;
  FileSource fileInput;
  ConsoleSource consoleInput;
  FileSink fileOutput;
  ConsoleSink consoleOutput;
  FileSink fileError;
  ByteSource& input;
  ByteSink& output;
  ReportSink report;
};

StandardStreams& Streams() {
  static StandardStreams streams;
  return streams;
}

}  // namespace

ByteSource& StandardInput() { return Streams().input; }

ByteSink& StandardOutput() { return Streams().output; }

ByteSink& StandardError() { return Streams().report; }

// The name in UTF-8, the report's own form here: every letter of it
// survives until the report is converted for where it goes, every control
// character shown as `?`.
std::string_view ModuleName() {
  static wchar_t path[kLongestPath];
  // A UTF-16 unit takes at most three bytes of UTF-8.
  static char name[3 * kLongestPath];
  const DWORD length = GetModuleFileNameW(nullptr, path, kLongestPath);
  if (length == 0 || length >= kLongestPath) return {};
  const std::wstring_view full(path, length);
  const std::wstring_view file = full.substr(full.find_last_of(L"\\/") + 1);
  const int size = WideCharToMultiByte(CP_UTF8, 0, file.data(), static_cast<int>(file.size()), name,
                                       static_cast<int>(sizeof name), nullptr, nullptr);
  const std::string_view utf8(name, size > 0 ? static_cast<std::size_t>(size) : 0);
  return ReplaceControls(utf8, true, name, sizeof name);
}

std::uint32_t ImageOffset(const void* address) {
  const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) - base);
}

}  // namespace runtime
