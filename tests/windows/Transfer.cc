/*
 * Moves bytes through blocking pipes on background threads, so that the driver can keep to a
 * deadline meanwhile. Feeder writes with one Worker and Collector reads with another. Their fields
 * are shared without locks, so Finish, TakeBytes and Close join the thread before touching them.
 */
#include "Transfer.h"

#include <algorithm>
#include <utility>

#include "Failure.h"

namespace e2e {

namespace {

constexpr std::size_t kChunkSize = 4096;

}  // namespace

Worker::Worker(LPTHREAD_START_ROUTINE work, void* argument)
    : thread_(CreateThread(nullptr, 0, work, argument, 0, nullptr)) {
  if (!thread_.IsOpen()) throw WindowsFailure("CreateThread");
}

void Worker::Join() {
  if (thread_.IsOpen()) WaitForSingleObject(thread_.Get(), INFINITE);
  // With the handle gone, a later Join returns at once and Await gives true.
  thread_.Close();
}

bool Worker::Await(ULONGLONG deadline) {
  if (!thread_.IsOpen()) return true;
  const ULONGLONG now = GetTickCount64();
  const DWORD left = deadline > now ? static_cast<DWORD>(deadline - now) : 0;
  return WaitForSingleObject(thread_.Get(), left) == WAIT_OBJECT_0;
}

// Only a view of `bytes` is kept: its storage must outlive the writing.
Feeder::Feeder(Handle pipe, std::string_view bytes, bool closeAtEnd)
    : pipe_(std::move(pipe)), bytes_(bytes), closeAtEnd_(closeAtEnd) {
  worker_.emplace(Run, this);
}

void Feeder::Finish(std::string_view more) {
  worker_->Join();
  bytes_ = more;
  closeAtEnd_ = true;
  worker_.emplace(Run, this);
}

DWORD WINAPI Feeder::Run(void* self) {
  Feeder& feeder = *static_cast<Feeder*>(self);
  std::string_view rest = feeder.bytes_;
  while (!rest.empty()) {
    DWORD put = 0;
    const auto size = static_cast<DWORD>(std::min(rest.size(), kChunkSize));
    // A program that stopped reading leaves the rest untyped.
    if (!WriteFile(feeder.pipe_.Get(), rest.data(), size, &put, nullptr)) break;
    rest.remove_prefix(put);
  }
  // Closing the write end is what lets the program see the end of its input.
  if (feeder.closeAtEnd_) feeder.pipe_.Close();
  return 0;
}

// worker_ is declared last, so the thread starts once the other fields are ready and is joined
// before they go.
Collector::Collector(Handle pipe, std::optional<std::size_t> limit)
    : pipe_(std::move(pipe)), limit_(limit), worker_(Run, this) {}

DWORD WINAPI Collector::Run(void* self) {
  Collector& collector = *static_cast<Collector*>(self);
  char chunk[kChunkSize];
  for (;;) {
    std::size_t room = kChunkSize;
    // With a limit of 5000, a full first read of 4096 leaves room for 904; at 5000 room is 0 and
    // no further read can block.
    if (collector.limit_) room = std::min(room, *collector.limit_ - collector.bytes_.size());
    DWORD got = 0;
    if (room == 0) break;
    // A pipe ends with ERROR_BROKEN_PIPE once every writer has gone.
    if (!ReadFile(collector.pipe_.Get(), chunk, static_cast<DWORD>(room), &got, nullptr)) break;
    collector.bytes_.append(chunk, got);
  }
  return 0;
}

}  // namespace e2e
