// The rows a song has played since it started (or since its last repeat),
// a bit for each order position and row, so that the engine can tell when
// playback comes back to a row it has already played: where the song
// repeats. Positions and rows past 256 are not kept and never count as
// played.
#pragma once

#include <bitset>

class PLAYED_ROWS {
 public:
  void Clear() { bits_.reset(); }
  // Marks the row as played; true when it already was.
  bool Revisit(int position, int row) {
    if (position < 0 || position >= kSide || row < 0 || row >= kSide) return false;
    const auto bit = static_cast<std::size_t>(position * kSide + row);
    const bool played = bits_.test(bit);
    bits_.set(bit);
    return played;
  }

 private:
  static constexpr int kSide = 256;
  std::bitset<kSide * kSide> bits_;  // 8 KiB
};
