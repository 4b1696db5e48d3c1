#pragma once

#include <string>
#include <string_view>
#include <vector>

// Wine's console as the wine-console terminal mode meets it. Wine draws the
// Windows console of a program on the pseudo-terminal it is started on, and
// differs from a kernel terminal in ways smoothed over here, so that a
// script reads as it does on Linux:
// - it draws with cursor sequences (hide and show around each write, erase
//   to the end of the line, a move right for a trailing blank);
// - it draws each line end as CR CR LF;
// - Enter is CR to it;
// - it takes the terminal into raw mode only once a console read is
//   pending, and a line typed before that is lost to the kernel's echo;
// - it breaks lines at the window width (the mode's window is 4000 columns);
// - it decodes typed input 2048 bytes at a time and breaks a character that
//   straddles two of them.
namespace e2e {

// The screen as a kernel terminal would have drawn `drawn`: a move right
// (ESC [ n C) as n blanks, every other control sequence dropped, CR CR LF as
// CR LF; a sequence not yet complete ends it.
std::string SmoothWineScreen(std::string_view drawn);

// `typed` as the pieces to type one after another, each once the echo of the
// one before is on the screen: LF as CR, at most 1024 bytes a piece, each
// ending on a whole UTF-8 character.
std::vector<std::string> WinePieces(std::string typed);

// Whether wine's console has the terminal of `master` in raw mode, that is
// waits for a console read.
bool WineConsoleReading(int master);

}  // namespace e2e
