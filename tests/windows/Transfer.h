#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Handles.h"

// The driver's side of the pipes, each served by a thread of its own, since
// an anonymous pipe can neither be polled nor read without blocking.
namespace e2e {

// A thread that runs `work(argument)`, waited for when it goes.
class Worker {
 public:
  // Starts the thread.
  Worker(LPTHREAD_START_ROUTINE work, void* argument);
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { Join(); }

  // Waits until the thread has ended.
  void Join();
  // Waits until the thread has ended or `deadline` (GetTickCount64 time) has
  // come; whether it ended.
  bool Await(ULONGLONG deadline);

 private:
  Handle thread_;
};

// Writes a program's input into a pipe: all of it, or in two parts.
class Feeder {
 public:
  // Starts writing `bytes` into `pipe`, which it closes at the end unless
  // told to keep it open for more.
  Feeder(Handle pipe, std::string_view bytes, bool closeAtEnd);

  // Waits until every byte is written, or the program stopped reading, but
  // not past `deadline`; whether that came.
  bool AwaitWritten(ULONGLONG deadline) { return worker_->Await(deadline); }
  // Once the first part is written, starts writing `more`, then closes the pipe.
  void Finish(std::string_view more);

 private:
  static DWORD WINAPI Run(void* self);

  Handle pipe_;
  std::string_view bytes_;
  bool closeAtEnd_;
  std::optional<Worker> worker_;
};

// Reads a pipe until its end, or until `limit` bytes have come.
class Collector {
 public:
  // Starts reading `pipe`.
  Collector(Handle pipe, std::optional<std::size_t> limit);

  // Waits until the end or the limit, but not past `deadline`; whether that came.
  bool AwaitDone(ULONGLONG deadline) { return worker_.Await(deadline); }
  // Waits until the end or the limit, and gives what came.
  std::string TakeBytes() {
    worker_.Join();
    return std::move(bytes_);
  }
  // Closes the driver's end once the reading is done: whatever the program
  // writes later has no reader.
  void Close() {
    worker_.Join();
    pipe_.Close();
  }

 private:
  static DWORD WINAPI Run(void* self);

  Handle pipe_;
  std::optional<std::size_t> limit_;
  std::string bytes_;
  Worker worker_;
};

}  // namespace e2e
