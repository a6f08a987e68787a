// Opening a module file named on the command line.
#pragma once

#include <cstdio>

// The file opened with mode "rb", or null after "Can't open '%s'" on the
// message stream (a directory is refused with its own words).
std::FILE* OpenModuleFile(const char* name);
