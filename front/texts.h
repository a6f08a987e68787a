// The fixed texts the player prints.
#pragma once

#include <cstdio>

void PrintBanner(std::FILE* out);
void PrintUsage(std::FILE* out);
// The options beyond the usage text, for --help.
void PrintMoreOptions(std::FILE* out);
