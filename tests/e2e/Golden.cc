/*
 * Reads the golden files of a case, compares a run's output with them and rewrites or removes them
 * on request. LoadExpected gathers a case through PlatformGolden, which picks a file by
 * E2E_PLATFORM; MatchesExpected then passes the run's bytes and numbers to SameBytes and
 * SameNumber, which print a difference and return false. A mismatch is thus an ordinary result,
 * while a needed file that cannot be read or written throws BrokenCase. Nothing is kept between
 * calls: the environment and the files are read anew each time.
 */
#include "Golden.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Verdict.h"

namespace e2e {

namespace {

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool IsPrintable(unsigned char b) { return b >= 0x20 && b < 0x7F; }

// Pads a short last row with blanks so that its ASCII column lines up with the rows above. The
// byte at `offset` gets a '>' before it; when `offset` is the length of `bytes`, no byte is
// marked.
void DumpRow(std::string_view bytes, std::size_t row, std::size_t offset) {
  std::printf("    %08zx  ", row);
  for (std::size_t i = row; i < row + 16; ++i) {
    if (i < bytes.size()) {
      std::printf(i == offset ? ">%02x" : " %02x", static_cast<unsigned char>(bytes[i]));
    } else {
      std::printf("   ");
    }
  }
  std::printf("  |");
  for (std::size_t i = row; i < row + 16 && i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::putchar(IsPrintable(b) ? b : '.');
  }
  std::printf("|\n");
}

// Prints the 16-byte rows of `bytes` around `offset` as hex and ASCII.
void DumpAround(std::string_view label, std::string_view bytes, std::size_t offset) {
  std::printf("  %.*s (%zu bytes):\n", static_cast<int>(label.size()), label.data(), bytes.size());
  // Whole rows, from two before the one holding `offset` to three after it: offset 100 gives first
  // 64 and last 160, cut to the length. The test against 32 keeps the unsigned subtraction from
  // wrapping round.
  const std::size_t first = (offset >= 32 ? offset - 32 : 0) / 16 * 16;
  const std::size_t last = std::min(bytes.size(), (offset + 48) / 16 * 16 + 16);
  // SameBytes passes an offset no greater than the length, so from there this happens only when
  // `bytes` is empty.
  if (first >= last) {
    std::printf("    (nothing at this offset)\n");
    return;
  }
  for (std::size_t row = first; row < last; row += 16) DumpRow(bytes, row, offset);
}

std::string_view Platform() {
  const char* platform = getenv("E2E_PLATFORM");
  return platform != nullptr ? platform : "";
}

std::optional<std::string> OwnGolden(const std::string& casePath, std::string_view platform,
                                     std::string_view extension) {
  return ReadWholeFile(casePath + "." + std::string(platform) + std::string(extension));
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> CaseArguments(const std::string& casePath) {
  std::vector<std::string> arguments;
  const std::optional<std::string> text = ReadWholeFile(casePath + ".args");
  if (!text) return arguments;
  std::istringstream lines(*text);
  // An empty line gives an empty argument, while the newline that ends the last line adds none:
  // "a\n\nb\n" gives "a", "" and "b".
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  return arguments;
}

bool UpdateRequested() {
  const char* update = getenv("E2E_UPDATE");
  return update != nullptr && std::string_view(update) == "1";
}

std::string Golden(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (bytes) return *bytes;
  if (UpdateRequested()) return {};
  throw BrokenCase("cannot read " + path);
}

std::optional<long long> ParseNumber(const std::string& text) {
  long long value = 0;
  std::istringstream in(text);
  // Leading blanks are skipped and whatever follows the digits is ignored, so "12\n" gives 12.
  // Text without a leading number, or a number too large for long long, gives nothing.
  if (!(in >> value)) return std::nullopt;
  return value;
}

bool WindowsBuild() { return Platform() == "windows" || Platform() == "wine"; }

std::string PlatformGolden(const std::string& casePath, std::string_view extension) {
  if (Platform() == "wine") {
    if (std::optional<std::string> own = OwnGolden(casePath, "wine", extension)) return *own;
  }
  if (WindowsBuild()) {
    if (std::optional<std::string> own = OwnGolden(casePath, "windows", extension)) return *own;
  }
  const std::string shared = casePath + std::string(extension);
  // A case without a .err expects nothing on standard error.
  if (extension == kErrorExtension && !ReadWholeFile(shared)) return {};
  return PlatformModules(Golden(shared));
}

std::string PlatformModules(std::string expected) {
  if (!WindowsBuild()) return expected;
  constexpr std::string_view kModule = " in module ";
  for (std::size_t at = expected.find(kModule); at != std::string::npos;
       at = expected.find(kModule, at + 1)) {
    // The name runs to the next space: in "X in module foo at" the match is at 1, the name starts
    // at 12 and ".exe" goes in at 15. A name with no space after it stays as it is.
    const std::size_t end = expected.find(' ', at + kModule.size());
    if (end != std::string::npos) expected.insert(end, ".exe");
  }
  return expected;
}

long long GoldenNumber(const std::string& path) {
  const std::optional<long long> number = ParseNumber(Golden(path));
  if (number) return *number;
  if (UpdateRequested()) return 0;
  throw BrokenCase(path + " holds no number");
}

void WriteGolden(const std::string& path, std::string_view bytes) {
  // A missing file compares unequal even to empty `bytes`, so an empty golden file still gets
  // created.
  if (ReadWholeFile(path) == bytes) return;
  // A new file renamed over the old one, so that runs side by side that
  // write the same golden file never leave it half written.
  const std::string scratch = path + ".new";
  {
    std::ofstream file(scratch, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw BrokenCase("cannot write " + scratch);
  }
  // The inner scope has ended by now, so the stream is flushed and closed before its file takes
  // the golden name.
  if (std::rename(scratch.c_str(), path.c_str()) != 0) throw BrokenCase("cannot replace " + path);
  std::printf("rewrote %s\n", path.c_str());
}

void WriteGoldenUnlessAbsent(const std::string& path, std::string_view bytes,
                             std::string_view absent) {
  if (bytes != absent) {
    WriteGolden(path, bytes);
    return;
  }
  if (!ReadWholeFile(path)) return;
  // A failed removal counts only if the file can still be read; one that another run has already
  // removed is no error.
  if (std::remove(path.c_str()) != 0 && ReadWholeFile(path)) {
    throw BrokenCase("cannot remove " + path);
  }
  std::printf("removed %s\n", path.c_str());
}

void NormaliseLocations(std::string& bytes) {
  constexpr std::size_t kPatternSize = 12;  // "at " + 8 digits + "."
  // The bound keeps i + 11, the place of the point, inside the string. The placeholder is as long
  // as the digits, so "at 0040A1B2." becomes "at ########." and later offsets stay true.
  for (std::size_t i = 0; i + kPatternSize <= bytes.size(); ++i) {
    if (bytes.compare(i, 3, "at ") != 0 || bytes[i + 11] != '.') continue;
    if (std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(i + 3),
                    bytes.begin() + static_cast<std::ptrdiff_t>(i + 11), IsUpperHexDigit)) {
      bytes.replace(i + 3, 8, kLocationPlaceholder);
    }
  }
}

bool SameBytes(std::string_view what, std::string_view expected, std::string_view actual) {
  if (expected == actual) return true;
  // Stops at the end of the shorter string, so "abc" against "abcd" differs at offset 3.
  const auto mismatch =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
  std::printf("%.*s differs at offset %zu (0x%zx):\n", static_cast<int>(what.size()), what.data(),
              offset, offset);
  DumpAround("expected", expected, offset);
  DumpAround("actual", actual, offset);
  return false;
}

bool SameNumber(std::string_view what, long long expected, long long actual) {
  if (expected == actual) return true;
  std::printf("%.*s: expected %lld, actual %lld\n", static_cast<int>(what.size()), what.data(),
              expected, actual);
  return false;
}

Expected LoadExpected(const std::string& casePath, bool withOffset, bool withLater) {
  Expected expected;
  expected.input = Golden(casePath + ".in");
  expected.out = PlatformGolden(casePath, ".out");
  expected.err = PlatformGolden(casePath, kErrorExtension);
  // A case without a .status expects exit code 0.
  const std::string status = casePath + std::string(kStatusExtension);
  // The default covers only a missing file; one that is there but holds no number goes through
  // GoldenNumber and breaks the case, unless golden files are being rewritten.
  expected.status = ReadWholeFile(status) ? GoldenNumber(status) : 0;
  if (withOffset) expected.offset = GoldenNumber(casePath + ".offset");
  if (withLater) expected.later = Golden(casePath + ".later");
  return expected;
}

bool MatchesExpected(const Expected& expected, const Got& got, Seen seen) {
  // Each comparison stands to the left of `&& same`, so it runs and prints its difference even
  // after an earlier one has failed.
  bool same = true;
  if (seen.merged) {
    std::string merged = got.out;
    NormaliseLocations(merged);
    // Expects all of standard output before all of standard error.
    same = SameBytes("stdout+stderr", expected.out + expected.err, merged) && same;
  } else {
    if (seen.out) same = SameBytes("stdout", expected.out, got.out) && same;
    std::string err = got.err;
    // Only the run's side is normalised, so the golden file must already hold the placeholder.
    // Separate standard output is compared as it came.
    NormaliseLocations(err);
    if (seen.err) same = SameBytes("stderr", expected.err, err) && same;
  }
  // Compared only when the mode loaded an expected offset and the run measured one.
  if (expected.offset && got.offset) {
    same = SameNumber("stdin offset", *expected.offset, *got.offset) && same;
  }
  return SameNumber("exit code", expected.status, got.status) && same;
}

}  // namespace e2e
