// Small helpers shared by the format loaders and engines.
#pragma once

#include <cstddef>

// a * b / c with the product formed in 64 bits, truncated toward zero;
// 0 when c is 0.
int MulDiv(int a, int b, int c);

// A zeroed block; ends the process with "Out of memory" if none can be had.
void* AllocZeroed(std::size_t count, std::size_t size);
void FreeIfSet(void* block);

// Every play tick adds its length in milliseconds to a song's time counter.
// A tempo of 0 or less has no tick length and adds nothing.
inline int TickMilliseconds(int tempo) { return tempo > 0 ? 125000 / (tempo * 50) : 0; }
