/*
 * Opens the file and pipes that stand in for the terminal, hands them to the program and judges
 * what came through the pipes. The calls have an order: the constructor opens, ChildFds lends the
 * descriptors for the launch, Started gives up the runner's ends and moves each read end into a
 * Collector, and Compare waits for those threads.
 */
#include "OffTerminal.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>
#include <utility>

#include "Golden.h"
#include "Verdict.h"

namespace e2e {

namespace {

constexpr std::size_t kChunkSize = 4096;

// The golden file of each piped output: standard output, then error.
constexpr std::array<std::string_view, 2> kPipedGoldens = {".out", kErrorExtension};

void CollectAll(int fd, std::string& bytes) {
  char chunk[kChunkSize];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      bytes.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return;
    }
  }
}

}  // namespace

// The thread uses `fd_` and `bytes_` through `this`, so both must be declared before `thread_`,
// and the object must not move while it runs.
Collector::Collector(Descriptor readEnd)
    : fd_(std::move(readEnd)), thread_([this] { CollectAll(fd_.Get(), bytes_); }) {}

Collector::~Collector() {
  if (thread_.joinable()) thread_.join();
}

// The join must come before the move, as the thread appends to `bytes_` until then.
std::string Collector::Finish() {
  if (thread_.joinable()) thread_.join();
  return std::move(bytes_);
}

OffTerminal::OffTerminal(const std::array<Wire, 3>& wires, const std::string& casePath) {
  if (wires[0] == Wire::kFile) {
    input_ = Private(open((casePath + ".in").c_str(), O_RDONLY));
    if (!input_.IsOpen()) throw SystemFailure(casePath + ".in");
  }
  for (std::size_t i = 0; i < pipes_.size(); ++i) {
    if (wires[i + 1] == Wire::kPipe) pipes_[i] = MakePipe();
  }
}

std::array<int, 3> OffTerminal::ChildFds(int terminal) const {
  std::array<int, 3> fds = {terminal, terminal, terminal};
  if (input_.IsOpen()) fds[0] = input_.Get();
  for (std::size_t i = 0; i < pipes_.size(); ++i) {
    if (pipes_[i].write.IsOpen()) fds[i + 1] = pipes_[i].write.Get();
  }
  return fds;
}

void OffTerminal::Started() {
  input_.Close();
  for (std::size_t i = 0; i < pipes_.size(); ++i) {
    if (!pipes_[i].read.IsOpen()) continue;
    // A write end left open here would keep the pipe from ever ending, and Finish would wait
    // forever.
    pipes_[i].write.Close();
    collectors_[i].emplace(std::move(pipes_[i].read));
  }
}

bool OffTerminal::Compare(const std::string& casePath) {
  bool same = true;
  for (std::size_t i = 0; i < collectors_.size(); ++i) {
    if (!collectors_[i]) continue;
    std::string got = collectors_[i]->Finish();
    NormaliseLocations(got);
    const std::string golden = casePath + std::string(kPipedGoldens[i]);
    if (UpdateRequested()) {
      // No .err stands for an empty standard error; standard output has its file.
      if (i == 0) {
        WriteGolden(golden, got);
      } else {
        WriteGoldenUnlessAbsent(golden, got, "");
      }
    } else {
      const std::string what = i == 0 ? "stdout (a pipe)" : "stderr (a pipe)";
      same = SameBytes(what, PlatformGolden(casePath, kPipedGoldens[i]), got) && same;
    }
  }
  return same;
}

}  // namespace e2e
