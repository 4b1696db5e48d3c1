#include "ErrorDevice.h"

#include <errno.h>
#include <fcntl.h>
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

// A pseudo-terminal with its slave's name.
struct Device {
  Descriptor master;
  // Held until the driver has it as its controlling terminal: a terminal of
  // a session of its own, which wine's server, opening it for the driver,
  // can then not take for its own.
  Descriptor slave;
  std::string name;
};

// A raw terminal: what the program writes arrives as it was written.
Device OpenDevice() {
  Device device;
  device.master = Private(posix_openpt(O_RDWR | O_NOCTTY));
  const int master = device.master.Get();
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw SystemFailure("posix_openpt");
  }
  device.name = ptsname(master);
  device.slave = Private(open(device.name.c_str(), O_RDWR | O_NOCTTY));
  termios settings;
  if (!device.slave.IsOpen() || tcgetattr(device.slave.Get(), &settings) != 0) {
    throw SystemFailure("pty slave");
  }
  cfmakeraw(&settings);
  if (tcsetattr(device.slave.Get(), TCSANOW, &settings) != 0) throw SystemFailure("tcsetattr");
  return device;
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
  Device device = OpenDevice();
  const Clock::time_point deadline = Clock::now() + kWatchdog;
  // Wine names / as its drive Z:.
  Child driver(
      {command, {0, 1, 2}, device.slave.Get(), {{"E2E_ERROR_DEVICE", "Z:" + device.name}}});
  device.slave.Close();
  // A report fits the terminal's buffer, so it waits there until the end.
  const Verdict verdict = DriverVerdict(driver.Await(deadline));
  if (verdict == Verdict::kBrokenCase) return verdict;
  std::string got = Collect(device.master.Get(), deadline);
  NormaliseLocations(got);
  return std::max(verdict, VerdictOf(SameBytes("stderr (a terminal, no console)", expected, got)));
}

}  // namespace e2e
