#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Golden files and the byte comparison of what a program gave with them.
namespace e2e {

// The report location as it stands in golden files.
constexpr std::string_view kLocationPlaceholder = "########";

// The golden file of standard error; a case without one expects it empty.
constexpr std::string_view kErrorExtension = ".err";

// The golden file of the exit code; a case without one expects 0.
constexpr std::string_view kStatusExtension = ".status";

// What a case without a .status file expects, as such a file would hold it.
constexpr std::string_view kNormalStatus = "0\n";

// The bytes of a file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The command-line arguments of the case: the lines of CASE.args, one
// argument each, or none when the case has no such file.
std::vector<std::string> CaseArguments(const std::string& casePath);

// Whether E2E_UPDATE=1 asks the runner to rewrite golden files with what it got.
bool UpdateRequested();

// The bytes of a golden file. A missing file breaks the case, except when
// golden files are being rewritten, when it reads as empty.
std::string Golden(const std::string& path);

// The number a golden file or a script line holds as text.
std::optional<long long> ParseNumber(const std::string& text);

// The number held by a golden file; a file without one breaks the case.
long long GoldenNumber(const std::string& path);

// Whether E2E_PLATFORM says that the program judged is the Windows build:
// `windows` on Windows's own handles, `wine` on the Unix pipes and files that
// wine hands it.
bool WindowsBuild();

// The bytes of the golden file CASE + `extension` for the build judged. The
// Windows build takes CASE.windows + `extension` as it is where there is one
// (a case in which that system answers otherwise, with its own error
// numbers or texts), on wine's Unix handles CASE.wine + `extension` before that (wine's
// own numbers); else the shared file with the module of every error report
// named as it is there, by its file name (rootmax.exe).
std::string PlatformGolden(const std::string& casePath, std::string_view extension);

// `expected` with the module of every error report named as the build judged
// names it.
std::string PlatformModules(std::string expected);

// Replaces `path` with `bytes` unless it already holds exactly them.
void WriteGolden(const std::string& path, std::string_view bytes);

// As WriteGolden, but removes `path` instead when `bytes` are `absent`, what
// a case expects without the file.
void WriteGoldenUnlessAbsent(const std::string& path, std::string_view bytes,
                             std::string_view absent);

// Replaces every "at XXXXXXXX." (8 uppercase hex digits) with the
// placeholder, since the location depends on the build.
void NormaliseLocations(std::string& bytes);

// Compares two byte strings and prints the first difference.
bool SameBytes(std::string_view what, std::string_view expected, std::string_view actual);

// Compares two numbers of the run, such as exit codes, and prints a difference.
bool SameNumber(std::string_view what, long long expected, long long actual);

// What the golden files of a case say.
struct Expected {
  std::string input;
  // What is written once the reader has left (reader-leaves).
  std::string later;
  std::string out;
  std::string err;
  long long status = 0;
  std::optional<long long> offset;
};

// What one run of a program gave; the error report as it came, location included.
struct Got {
  std::string out;
  std::string err;
  long long status = 0;
  std::optional<long long> offset;
};

// The golden files of the case at `casePath`: its .in, .out, .status and the
// .err of the build judged, with .offset and .later when the mode asks.
Expected LoadExpected(const std::string& casePath, bool withOffset, bool withLater);

// What a mode lets the runner see of a run's output.
struct Seen {
  // Standard error went into standard output.
  bool merged = false;
  // Standard output, and standard error apart from it, came back whole.
  bool out = true;
  bool err = true;
};

// Compares `got` with `expected` as far as `seen` goes, the report locations
// put back as the placeholder, and prints every difference.
bool MatchesExpected(const Expected& expected, const Got& got, Seen seen);

}  // namespace e2e
