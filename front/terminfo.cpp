/*
 * Reads the terminal's terminfo entry into ready-made byte strings. LoadTerminfo looks up each
 * capability by name and expands it through tputs, which passes the bytes to Append one at a time;
 * a shared pointer tells Append where they go. MoveCursor expands its sequence at each call and
 * relies on the terminal data that a successful LoadTerminfo has set up.
 */
#include "front/terminfo.h"

#include <curses.h>
#include <term.h>

namespace {

// tputs hands the bytes to a function without a context.
std::string* expanding = nullptr;

int Append(int c) {
  if (expanding) expanding->push_back(static_cast<char>(c));
  return c;
}

// tigetstr answers null or (char*)-1 for a capability the entry lacks.
const char* Capability(const char* name) {
  const char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

std::string Expand(const char* sequence) {
  std::string expanded;
  if (!sequence) return expanded;
  expanding = &expanded;
  tputs(sequence, 1, Append);
  expanding = nullptr;
  return expanded;
}

std::string ExpandEither(const char* first, const char* second) {
  const char* value = Capability(first);
  return Expand(value ? value : Capability(second));
}

}  // namespace

bool LoadTerminfo(int descriptor, TerminfoEntry& entry) {
  int error = 0;
  // Given an error pointer, setupterm returns on failure instead of printing a message and
  // exiting.
  if (setupterm(nullptr, descriptor, &error) != OK) return false;
  const char* cup = Capability("cup");
  const char* el = Capability("el");
  // Checked before the first assignment, so a false return leaves the entry untouched.
  if (!cup || !el) return false;
  entry.cursorAddress = cup;
  entry.clearToEnd = Expand(el);
  entry.enterScreen = Expand(Capability("smcup"));
  entry.leaveScreen = Expand(Capability("rmcup"));
  entry.hideCursor = Expand(Capability("civis"));
  entry.showCursor = Expand(Capability("cnorm"));
  entry.clearScreen = Expand(Capability("clear"));
  entry.highlight = ExpandEither("rev", "smso");
  entry.plain = ExpandEither("sgr0", "rmso");
  entry.sizeColumns = tigetnum("cols");
  entry.sizeLines = tigetnum("lines");
  // tigetflag gives 1, 0 or -1, so these comparisons treat an unknown name as an absent flag.
  entry.wrapsAtLastColumn = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  return true;
}

std::string MoveCursor(const TerminfoEntry& entry, int row, int column) {
  return Expand(tiparm(entry.cursorAddress.c_str(), row, column));
}
