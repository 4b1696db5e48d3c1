#pragma once

#include <windows.h>

#include <array>
#include <filesystem>
#include <optional>

#include "Handles.h"

// The program judged, started with CreateProcess on standard handles of the
// driver's making.
namespace e2e {

// How long a program may run before it counts as hung: a guard, not a speed test.
constexpr DWORD kWatchdogMilliseconds = 30000;

// A started program, ended by force if it is still running when it goes.
class Child {
 public:
  // Starts `program` with `handles` as its standard input, output and error
  // (null for none) and no console; every handle given must be inheritable.
  Child(const std::filesystem::path& program, const std::array<HANDLE, 3>& handles);
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Waits for the exit until `deadline` (GetTickCount64 time) and gives the
  // exit code; nothing after a hang, when the program is ended and that is reported.
  std::optional<DWORD> Await(ULONGLONG deadline);

 private:
  Handle process_;
  bool ended_ = false;
};

}  // namespace e2e
