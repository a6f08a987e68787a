// The pending jumps every engine keeps: a target order position and a target
// row, each stored as the target plus 1 with 0 for none, set by the song's
// own commands and by NextPosition, PrevPosition and RestoreState, and
// consumed at the next row boundary. How the boundary consumes them (order
// markers, restart positions, row counts) is each tracker's own rule. The
// width is the tracker's too: S3M keeps 8-bit requests, so a saved row or
// position wraps there as it always did.
#pragma once

#include <cstdint>

#include "module/qmodule.h"

template <class T>
struct PositionRequests {
  T position = 0;
  T row = 0;

  void Clear() { position = row = 0; }
  // The position after `current`.
  void Next(int current) { position = static_cast<T>(current + 2); }
  // The position before `current`; at position 0 nothing is requested.
  void Previous(int current) { position = static_cast<T>(current); }
  // The saved position and row of a PlaybackState record.
  void Restore(const PlaybackState& state) {
    row = static_cast<T>(state.row + 1);
    position = static_cast<T>(state.position + 1);
  }
};

// Fills the record when one is given; returns its size in every case.
int FillPlaybackState(PlaybackState* state, int position, int row, int speed, int tempo);
