#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

// The Windows handles that the driver makes for a program's standard
// streams: anonymous pipes, files and the NUL device.
namespace e2e {

// A handle of the driver, closed when it goes.
class Handle {
 public:
  Handle() = default;
  // Takes over `handle` (null or INVALID_HANDLE_VALUE for none).
  explicit Handle(HANDLE handle);
  Handle(Handle&& other) noexcept;
  Handle& operator=(Handle&& other) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }

  // The handle, null when none is held.
  HANDLE Get() const { return handle_; }
  // Whether a handle is held.
  bool IsOpen() const { return handle_ != nullptr; }
  // Closes the handle if one is held.
  void Close();

 private:
  HANDLE handle_ = nullptr;
};

// The two ends of an anonymous pipe from CreatePipe.
struct Pipe {
  Handle read;
  Handle write;
};

// A new anonymous pipe; neither end is inherited until MakeInheritable.
Pipe MakePipe();

// Lets a child started with inheritance take `handle` over.
void MakeInheritable(const Handle& handle);

// The NUL device, open for reading and writing.
Handle OpenNul();

// `path` open for reading, as a program's standard input.
Handle OpenForReading(const std::filesystem::path& path);

// The existing file or device `path` open for writing, as a program's standard error.
Handle OpenForWriting(const std::filesystem::path& path);

// A new handle of `file` that may only read it.
Handle ReadOnlyCopy(const Handle& file);

// A new empty file that is gone once its last handle is closed.
Handle TemporaryFile();

// The whole content of `file` from its start.
std::string ReadBack(const Handle& file);

// The position of the file pointer of `file`.
long long FilePosition(const Handle& file);

}  // namespace e2e
