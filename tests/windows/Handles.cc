/*
 * Wraps Windows handles in an owner that closes them, and makes the pipes, files and NUL handles
 * that a program is started on. Handles start out not inheritable, and MakeInheritable changes
 * that one by one, so the driver's own pipe ends stay out of the child. A call that cannot make
 * its handle throws, so a returned Handle is open.
 */
#include "Handles.h"

#include <utility>

#include "Failure.h"

namespace e2e {

namespace {

constexpr DWORD kChunkSize = 4096;

}  // namespace

// CreateFileW fails with INVALID_HANDLE_VALUE, other calls with null; folding both into null
// leaves IsOpen a single test.
Handle::Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}

Handle::Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Handle& Handle::operator=(Handle&& other) noexcept {
  // Without this test a move onto itself would close the handle and leave none.
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void Handle::Close() {
  // The field is emptied before CloseHandle runs, so a second Close, or the destructor after it,
  // does nothing.
  if (handle_ != nullptr) CloseHandle(std::exchange(handle_, nullptr));
}

Pipe MakePipe() {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, nullptr, 0)) throw WindowsFailure("CreatePipe");
  return {Handle(read), Handle(write)};
}

void MakeInheritable(const Handle& handle) {
  if (!SetHandleInformation(handle.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    throw WindowsFailure("SetHandleInformation");
  }
}

Handle OpenNul() {
  Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr));
  if (!nul.IsOpen()) throw WindowsFailure("NUL");
  return nul;
}

Handle OpenForReading(const std::filesystem::path& path) {
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) throw WindowsFailure(Utf8(path));
  return file;
}

Handle OpenForWriting(const std::filesystem::path& path) {
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) throw WindowsFailure(Utf8(path));
  return file;
}

Handle ReadOnlyCopy(const Handle& file) {
  HANDLE copy = nullptr;
  // The copy refers to the same open file but carries read access alone, so writing through it
  // fails.
  if (!DuplicateHandle(GetCurrentProcess(), file.Get(), GetCurrentProcess(), &copy, GENERIC_READ,
                       FALSE, 0)) {
    throw WindowsFailure("DuplicateHandle");
  }
  return Handle(copy);
}

Handle TemporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  // Given 0, GetTempFileNameW picks a unique name and creates the file, which CREATE_ALWAYS below
  // then opens anew.
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"e2e", 0, name) == 0) {
    throw WindowsFailure("GetTempFileName");
  }
  Handle file(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!file.IsOpen()) throw WindowsFailure("temporary file");
  return file;
}

std::string ReadBack(const Handle& file) {
  // A program that wrote through this handle has moved the shared position, so reading starts with
  // a rewind.
  if (SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    throw WindowsFailure("SetFilePointer");
  }
  std::string bytes;
  char chunk[kChunkSize];
  DWORD got = 0;
  while (ReadFile(file.Get(), chunk, kChunkSize, &got, nullptr) && got > 0)
    bytes.append(chunk, got);
  return bytes;
}

long long FilePosition(const Handle& file) {
  LARGE_INTEGER position = {};
  // A move by zero changes nothing and yields the current position.
  if (!SetFilePointerEx(file.Get(), {}, &position, FILE_CURRENT)) {
    throw WindowsFailure("SetFilePointerEx");
  }
  return position.QuadPart;
}

}  // namespace e2e
