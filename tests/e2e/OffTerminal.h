#pragma once

#include <array>
#include <optional>
#include <string>
#include <thread>

#include "Process.h"

// The standard streams that a terminal mode gives to a file or a pipe rather
// than to the terminal, as in `rootmax < file` or `pairmask | cat` typed at a
// terminal: each stream decides for itself whether it is a terminal.
namespace e2e {

// Where a terminal mode puts one of the program's standard streams.
enum class Wire {
  // The terminal, as every stream of a plain terminal mode.
  kTerminal,
  // Standard input only: the case's input file, CASE.in.
  kFile,
  // Standard output or error only: a pipe, its bytes compared with CASE.out
  // or CASE.err.
  kPipe,
};

// Takes all that arrives on a pipe until its end in a thread of its own, so
// that the program never waits for the runner to read, whatever the script
// waits for meanwhile.
class Collector {
 public:
  // Starts collecting from `readEnd`.
  explicit Collector(Descriptor readEnd);
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;
  // Waits for the pipe's end, which comes once the program is gone.
  ~Collector();

  // Waits for the pipe's end and returns all that came.
  std::string Finish();

 private:
  Descriptor fd_;
  std::string bytes_;
  std::thread thread_;
};

// The streams of one terminal run that do not go to the terminal.
class OffTerminal {
 public:
  // Wires standard input, output and error as `wires` say for the case at
  // `casePath`.
  OffTerminal(const std::array<Wire, 3>& wires, const std::string& casePath);

  // The program's descriptors 0, 1 and 2, with `terminal` for those on it.
  std::array<int, 3> ChildFds(int terminal) const;

  // Closes the runner's copies of the program's ends, once it has started,
  // and starts collecting the pipes.
  void Started();

  // Waits for the pipes' ends and compares what came with CASE.out and
  // CASE.err, the report location put as the placeholder; with E2E_UPDATE=1
  // writes it into them instead.
  bool Compare(const std::string& casePath);

 private:
  Descriptor input_;
  std::array<Pipe, 2> pipes_;
  std::array<std::optional<Collector>, 2> collectors_;
};

}  // namespace e2e
