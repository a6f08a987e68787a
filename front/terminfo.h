// What the live view asks of the terminal's terminfo entry (through
// ncurses' tinfo library; a build without it has no entries, and the
// player then shows the plain status line).
#pragma once

#include <string>

struct TerminfoEntry {
  // Sequences with their padding expanded; empty where the entry has none.
  std::string enterScreen;    // smcup: the alternate screen
  std::string leaveScreen;    // rmcup
  std::string hideCursor;     // civis
  std::string showCursor;     // cnorm
  std::string clearScreen;    // clear
  std::string clearToEnd;     // el
  std::string highlight;      // rev, else smso
  std::string plain;          // sgr0, else rmso
  std::string cursorAddress;  // cup, unexpanded: see MoveCursor
  int sizeColumns = 0;        // the entry's size, where the kernel reports none
  int sizeLines = 0;
  // Writing the last column wraps at once (am without xenl): the view then
  // leaves that column alone.
  bool wrapsAtLastColumn = false;
};

// Reads the entry of $TERM for the terminal on `descriptor`; false when
// there is none or it cannot move the cursor and clear a line.
bool LoadTerminfo(int descriptor, TerminfoEntry& entry);
// The sequence that moves the cursor to a row and column (from 0).
std::string MoveCursor(const TerminfoEntry& entry, int row, int column);
