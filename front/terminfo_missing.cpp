// A build without ncurses' tinfo library: no terminal has an entry.
#include "front/terminfo.h"

bool LoadTerminfo(int, TerminfoEntry&) { return false; }

std::string MoveCursor(const TerminfoEntry&, int, int) { return {}; }
