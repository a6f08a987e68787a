// Small helpers shared by the format loaders and engines.
#pragma once

#include <cstdint>
#include <vector>

// a * b / c with the product formed in 64 bits, truncated toward zero;
// 0 when c is 0.
int MulDiv(int a, int b, int c);

// Destroys the records from the last to the first, the order in which the
// engines give their samples back to the driver (a vector's own destructor
// goes the other way).
template <typename T>
void ClearLastToFirst(std::vector<T>& records) {
  while (!records.empty()) records.pop_back();
}

// Every play tick adds its length in milliseconds to a song's time counter.
// A tempo of 0 or less has no tick length and adds nothing.
inline int TickMilliseconds(int tempo) { return tempo > 0 ? 125000 / (tempo * 50) : 0; }

// The songs' millisecond counter is 32 bits wide; it wraps (after about 24
// days of play, or for a huge SetPlayTime) instead of overflowing.
inline int32_t AddPlayTime(int32_t total, int milliseconds) {
  return static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(milliseconds));
}
inline int32_t PlayTimeFromTenths(int tenths) {
  return static_cast<int32_t>(static_cast<int64_t>(tenths) * 100);
}
