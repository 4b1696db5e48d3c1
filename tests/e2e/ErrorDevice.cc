#include "ErrorDevice.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <optional>

#include "Golden.h"
#include "Process.h"

namespace e2e {

namespace {

constexpr std::size_t kChunkSize = 4096;

// A raw pseudo-terminal, so that what the program writes arrives as it was
// written. Its slave is held until the driver has it as its controlling
// terminal: a terminal of a session of its own, which wine's server,
// opening it for the driver, can then not take for its own.
PseudoTerminal OpenDevice() {
  return OpenPseudoTerminal([](termios& settings) { cfmakeraw(&settings); });
}

// All that reaches `master` until every holder of the slave has closed it
// (the read then fails), or until `deadline`.
std::string Collect(int master, Clock::time_point deadline) {
  std::string bytes;
  char chunk[kChunkSize];
  for (;;) {
    pollfd ready = {master, POLLIN, 0};
    const int count = poll(&ready, 1, MillisecondsLeft(deadline));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return bytes;
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got > 0) {
      bytes.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return bytes;
    }
  }
}

Verdict DriverVerdict(std::optional<int> status) {
  if (!status) return Verdict::kMismatch;
  if (*status == static_cast<int>(Verdict::kPass)) return Verdict::kPass;
  if (*status == static_cast<int>(Verdict::kMismatch)) return Verdict::kMismatch;
  return Verdict::kBrokenCase;
}

}  // namespace

Verdict RunWithErrorDevice(const std::vector<std::string>& command, const std::string& casePath) {
  const std::string expected = PlatformGolden(casePath, ".err");
  PseudoTerminal device = OpenDevice();
  const Clock::time_point deadline = Clock::now() + kWatchdog;
  // Wine names / as its drive Z:.
  const std::string name = ptsname(device.master.Get());
  Child driver({command, {0, 1, 2}, device.slave.Get(), {{"E2E_ERROR_DEVICE", "Z:" + name}}});
  device.slave.Close();
  // A report fits the terminal's buffer, so it waits there until the end.
  const Verdict verdict = DriverVerdict(driver.Await(deadline));
  if (verdict == Verdict::kBrokenCase) return verdict;
  std::string got = Collect(device.master.Get(), deadline);
  NormaliseLocations(got);
  return std::max(verdict, VerdictOf(SameBytes("stderr (a terminal, no console)", expected, got)));
}

}  // namespace e2e
