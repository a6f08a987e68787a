// A module on standard input, named "-" on the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

bool IsStandardInput(const char* name);
// How many of the files name standard input; it can be read only once.
size_t CountStandardInput(const std::vector<const char*>& files);

// Standard input read whole into memory on the first call (at most `limit`
// bytes); every call returns a stream of its own over that copy, at its
// start, so that the playlist keys can come back to it. Null when it holds
// more than `limit` bytes (*tooLarge then says so) or could not be read,
// on every call.
std::FILE* StandardInputCopy(uint64_t limit, bool* tooLarge);
