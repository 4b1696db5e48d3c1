#include "WineConsole.h"

#include <termios.h>

#include <algorithm>
#include <cstddef>

namespace e2e {

namespace {

// Half of what wine decodes at a time, so a piece never straddles two of them.
constexpr std::size_t kPieceSize = 1024;

// Draws the control sequence that starts at `start` (ESC [) onto `screen`:
// a move right as blanks, anything else as nothing. Returns where the
// sequence ends, or npos when the rest of it has not come yet.
std::size_t DrawSequence(std::string_view drawn, std::size_t start, std::string& screen) {
  std::size_t end = start + 2;
  while (end < drawn.size() && (drawn[end] < 0x40 || drawn[end] > 0x7E)) ++end;
  if (end >= drawn.size()) return std::string_view::npos;
  if (drawn[end] == 'C') {
    const std::string_view digits = drawn.substr(start + 2, end - start - 2);
    std::size_t count = digits.empty() ? 1 : 0;
    for (const char digit : digits) count = count * 10 + static_cast<std::size_t>(digit - '0');
    screen.append(count, ' ');
  }
  return end;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string SmoothWineScreen(std::string_view drawn) {
  std::string screen;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn.substr(i, 2) == "\x1b[") {
      i = DrawSequence(drawn, i, screen);
      if (i == std::string_view::npos) break;
    } else if (drawn.substr(i, 3) == "\r\r\n") {
      screen += "\r\n";
      i += 2;
    } else {
      screen += drawn[i];
    }
  }
  return screen;
}

std::vector<std::string> WinePieces(std::string typed) {
  std::replace(typed.begin(), typed.end(), '\n', '\r');
  std::vector<std::string> pieces;
  std::string_view rest = typed;
  while (!rest.empty()) {
    std::size_t size = std::min(rest.size(), kPieceSize);
    while (size < rest.size() && size > 1 && IsContinuationByte(rest[size])) --size;
    pieces.emplace_back(rest.substr(0, size));
    rest.remove_prefix(size);
  }
  return pieces;
}

bool WineConsoleReading(int master) {
  termios mode;
  return tcgetattr(master, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
}

}  // namespace e2e
