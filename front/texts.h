// The fixed texts the player prints.
#pragma once

#include <cstdio>

// The first line of the banner, alone for --version.
extern const char* const kVersionLine;

void PrintBanner(std::FILE* out);
void PrintUsage(std::FILE* out);
// The options beyond the usage text, and the keys, for --help.
void PrintMoreOptions(std::FILE* out);
