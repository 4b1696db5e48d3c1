/*
 * Turns the text of a script into the steps, environment changes and expected ending that a
 * terminal run plays. ParseScript reads the whole file, splits each line at its first blank into a
 * word and a rest, and hands both to AddStep, which appends to the one Script being built. Bytes
 * pass through Unescape, which calls Escaped at each backslash. The helpers report failure by an
 * empty optional or false, and ParseScript alone turns that into BrokenCase, with the path and
 * line number.
 */
#include "Script.h"

#include <cstddef>
#include <sstream>
#include <string_view>

#include "Golden.h"
#include "Verdict.h"

namespace e2e {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of the escape that starts at `text[i]` (after the backslash),
// advancing `i` past it; nothing for an unknown escape.
std::optional<char> Escaped(std::string_view text, std::size_t& i) {
  switch (text[i]) {
    case 'r':
      return '\r';
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case '\\':
      return '\\';
    case 'x': {
      // `i` stands on the 'x', so both digits must lie inside the text: "\x4" has size 3 and fails
      // as 1 + 2 >= 3.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigitValue(text[i + 1]);
      const int low = HexDigitValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // Leaves `i` on the last digit, not after it; the loop in Unescape steps on from there.
      // "\x41" gives 4 * 16 + 1 = 65, 'A'.
      i += 2;
      return static_cast<char>(high * 16 + low);
    }
    default:
      return std::nullopt;
  }
}

// Whether `name` may name an environment variable.
bool IsVariableName(std::string_view name) {
  return !name.empty() && name.find_first_of("= ") == std::string_view::npos;
}

// The ending a status line tells: "N" or "killed by signal N".
std::optional<Ending> ParseEnding(std::string_view text) {
  constexpr std::string_view kSignalled = "killed by signal ";
  Ending ending;
  if (text.starts_with(kSignalled)) {
    ending.kind = Ending::kSignal;
    text.remove_prefix(kSignalled.size());
  }
  const std::optional<long long> number = ParseNumber(std::string(text));
  if (!number) return std::nullopt;
  ending.number = static_cast<int>(*number);
  return ending;
}

// The step of a word that stands alone on its line, if it is one.
std::optional<Step::Kind> KeyStep(std::string_view word) {
  if (word == "eof") return Step::kEof;
  if (word == "waits") return Step::kWaits;
  if (word == "interrupt") return Step::kInterrupt;
  if (word == "hangup") return Step::kHangup;
  return std::nullopt;
}

// Adds the step of one line to `script`; false when the line does not parse.
bool AddStep(std::string_view word, std::string_view rest, Script& script) {
  if (word == "setenv" || word == "unsetenv") {
    // A status line counts here too: setenv after "status 0" is refused even while there are no
    // steps.
    if (!script.steps.empty() || script.status) return false;
    const std::size_t blank = rest.find(' ');
    const std::string_view name = rest.substr(0, blank);
    // setenv needs a blank after the name and unsetenv must have none, so "setenv A" and "unsetenv
    // A B" both fail, while "setenv A " sets an empty value.
    if (!IsVariableName(name) || (word == "unsetenv") != (blank == std::string_view::npos)) {
      return false;
    }
    std::optional<std::string> value;
    if (word == "setenv") value = std::string(rest.substr(blank + 1));
    script.environment.push_back({std::string(name), value});
    return true;
  }
  if (word == "status") {
    // A later status line replaces an earlier one.
    script.status = ParseEnding(rest);
    return script.status.has_value();
  }
  // A bad escape leaves this empty, so expect and send fall through to the final refusal.
  const std::optional<std::string> bytes = Unescape(rest);
  if (word == "expect" && bytes) {
    script.steps.push_back({Step::kExpect, PlatformModules(*bytes)});
  } else if (word == "send" && bytes) {
    script.steps.push_back({Step::kSend, *bytes});
  } else if (const std::optional<Step::Kind> key = KeyStep(word); key && rest.empty()) {
    script.steps.push_back({*key, {}});
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    // A backslash that ends the text is refused here, which keeps Escaped from indexing past the
    // end.
    if (++i == text.size()) return std::nullopt;
    const std::optional<char> byte = Escaped(text, i);
    if (!byte) return std::nullopt;
    bytes += *byte;
  }
  return bytes;
}

Script ParseScript(const std::string& path) {
  const std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) throw BrokenCase("cannot read " + path);
  std::istringstream lines(*bytes);
  Script script;
  std::string line;
  // Skipped lines are counted too, so the number reported is the line's place in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    // These views point into `line`, which the next getline overwrites; AddStep therefore stores
    // copies.
    const std::string_view text = line;
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    if (!AddStep(word, rest, script)) {
      throw BrokenCase(path + ":" + std::to_string(number) + ": cannot read the line \"" + line +
                       "\"");
    }
  }
  return script;
}

}  // namespace e2e
