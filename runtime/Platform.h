#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// The one door from the console runtime to the operating system. Each
// platform implements it in a backend of its own; nothing else in the
// programs includes a system header (only test drivers do, to run them).
namespace runtime {

// An I/O error code and the numbering it follows, as std::error_code keeps a
// category beside its value; a code of 0 is no error.
class IoError {
 public:
  constexpr IoError() = default;
  // A code in the numbering of the message table: the runtime's own codes,
  // and the system's numbers where the table was made for them (Windows).
  constexpr IoError(std::int32_t code) : code_(code) {}
  // A system error number that the message table does not know (errno), told as the number.
  static constexpr IoError System(std::int32_t number) {
    IoError error(number);
    error.system_ = true;
    return error;
  }
  // The number itself.
  constexpr std::int32_t Code() const { return code_; }
  // Whether the number is the system's own, outside the message table.
  constexpr bool IsSystem() const { return system_; }
  // Whether there is an error.
  explicit constexpr operator bool() const { return code_ != 0; }
  // Two errors are the same when both the number and its numbering are.
  friend constexpr bool operator==(IoError, IoError) = default;

 private:
  std::int32_t code_ = 0;
  bool system_ = false;
};

// What one read from a byte source delivered.
struct ReadResult {
  std::size_t count = 0;  // bytes placed in the buffer; 0 with no error is the end
  IoError error;          // the error of a refused read, or none
};

// What the reads of ByteSource::ReadEach hand their bytes to, read by read.
class BlockTaker {
 public:
  // Takes the `count` bytes, 1 or more, that a read has just put at `block`;
  // returns where the next read puts its bytes, or nullptr to read no more.
  virtual char* Take(char* block, std::size_t count) = 0;

 protected:
  ~BlockTaker() = default;
};

// The reads of ByteSource::ReadEach, each one `source.Read`: a device whose
// class is final calls this on itself, so that its Read is compiled into the
// loop and each read returns straight into it.
template <typename Source>
ReadResult ReadEachOf(Source& source, char* buffer, std::size_t capacity, BlockTaker& taker) {
  for (;;) {
    const ReadResult result = source.Read(buffer, capacity);
    if (result.error || result.count == 0) return result;
    buffer = taker.Take(buffer, std::min(result.count, capacity));
    if (buffer == nullptr) return result;
  }
}

// A stream of bytes that the input stream refills its buffer from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads at most `capacity` bytes into `buffer`.
  [[nodiscard]] virtual ReadResult Read(char* buffer, std::size_t capacity) = 0;
  // Reads at most `capacity` bytes at a time, the first at `buffer`, and
  // hands each read's bytes to `taker`, until it wants no more (the last
  // read's result is returned) or a read gives the end or a refusal (its
  // result is returned). The reads are those of as many Read calls.
  [[nodiscard]] virtual ReadResult ReadEach(char* buffer, std::size_t capacity, BlockTaker& taker) {
    return ReadEachOf(*this, buffer, capacity, taker);
  }
};

// The writes of ByteSink::WriteEach, each one `sink.Write`: a device whose
// class is final calls this on itself, so that its Write is compiled into the
// loop and each write returns straight into it.
template <typename Sink>
IoError WriteEachOf(Sink& sink, const char* data, std::size_t size, char* block,
                    std::size_t blockSize) {
  for (std::size_t at = 0; at < size; at += blockSize) {
    const std::size_t count = std::min(blockSize, size - at);
    std::memcpy(block, data + at, count);
    const IoError code = sink.Write(block, count);
    if (code) return code;
  }
  return {};
}

// A destination that the output stream and the error report write to.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes, returning no error or the error of the refusal.
  [[nodiscard]] virtual IoError Write(const char* data, std::size_t size) = 0;
  // Writes the `size` bytes at `data` by as many Write calls as there are
  // blocks of `blockSize` bytes in them, the last perhaps shorter, each block
  // copied to `block` and written from there (the system copies it from
  // memory just used, not from the text); stops at the first refusal and
  // returns it.
  [[nodiscard]] virtual IoError WriteEach(const char* data, std::size_t size, char* block,
                                          std::size_t blockSize) {
    return WriteEachOf(*this, data, size, block, blockSize);
  }
  // Tells whether the sink is a console, which gets every statement at once.
  virtual bool IsConsole() = 0;
};

// The process's standard input.
ByteSource& StandardInput();

// The process's standard output.
ByteSink& StandardOutput();

// The process's standard error, where the error report goes.
ByteSink& StandardError();

// The file name of the running executable, without its directory, in the
// form StandardError() takes (UTF-8 on Windows), each control character in
// it shown as `?`; it is found without asking for memory, so that a report
// can name it when none is left.
std::string_view ModuleName();

// The offset of a code address from the executable's load address.
std::uint32_t ImageOffset(const void* address);

// A piece of work that RunTogether may give a thread of its own.
class Task {
 public:
  // Does the work; it throws nothing.
  virtual void Run() = 0;

 protected:
  ~Task() = default;
};

// How many processors the process may run on, at least 1.
std::size_t ProcessorCount();

// A thread that StartTask started, as the backend names it.
struct TaskThread {
  std::uintptr_t handle = 0;
};

// Starts `task.Run()` on a thread of its own; false where none can be started.
bool StartTask(Task& task, TaskThread& thread);

// Waits until the task of `thread` has ended and lets the thread go; what
// the task wrote is then seen here.
void JoinTask(TaskThread& thread);

// Runs every one of `tasks`, the first on the calling thread and each other
// on a thread of its own (at most 16 at once), or where none can be started
// on the calling thread too, and returns when all have ended; what they
// wrote is then seen here.
inline void RunTogether(std::span<Task* const> tasks) {
  constexpr std::size_t kMostThreads = 16;
  std::array<TaskThread, kMostThreads> threads{};
  std::array<bool, kMostThreads> started{};
  const std::size_t others = std::min(tasks.size(), kMostThreads + 1);
  for (std::size_t k = 1; k < others; ++k) started[k - 1] = StartTask(*tasks[k], threads[k - 1]);
  if (!tasks.empty()) tasks[0]->Run();
  for (std::size_t k = 1; k < tasks.size(); ++k) {
    if (k < others && started[k - 1]) {
      JoinTask(threads[k - 1]);
    } else {
      tasks[k]->Run();
    }
  }
}

}  // namespace runtime
