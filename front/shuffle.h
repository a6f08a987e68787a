// --shuffle: the playlist in a random order, the same for a given --seed on
// every machine and library (std::shuffle's order is the library's own).
#pragma once

#include <cstdint>
#include <vector>

// Reorders the files by a Fisher-Yates shuffle driven by std::mt19937,
// whose output the standard fixes, seeded with `seed`.
void ShuffleFiles(std::vector<const char*>* files, uint32_t seed);

// A seed for a run without --seed.
uint32_t FreshSeed();
