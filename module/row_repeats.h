// The pattern loop and the pattern delay as the Protracker family and
// Scream Tracker 3 keep them (E6x and EEx, SBx and SEx): one loop for the
// whole song, not one per channel, and a delay that plays its row again.
#pragma once

#include <cstdint>

struct ROW_REPEATS {
  // The row before the loop's first: jumping there makes the next new row
  // the first. It starts at 0, so a loop without a start mark goes back to
  // row 1.
  int16_t loopRow = 0;
  uint8_t loopCount = 0;     // repeats left; 0 when no loop is under way
  uint8_t delayRequest = 0;  // repeats + 1, asked for on the current row
  uint8_t delayCount = 0;    // plays of the delayed row left

  void Clear() { *this = ROW_REPEATS{}; }
  // The current row is a delayed one played again: its notes stay silent.
  bool Delaying() const { return delayCount != 0; }

  // On the row's first tick: y = 0 marks the loop's start, y > 0 loops y
  // times back to it (moving `row` there) and then goes on.
  void Loop(int& row, int y);
  // On the row's first tick: the row plays y + 1 times, unless it is itself
  // a repeat.
  void Delay(int y) {
    if (delayCount == 0) delayRequest = static_cast<uint8_t>(y + 1);
  }
  // At a row start, after the row has stepped on: a delayed row holds until
  // its last play (returns the row to play).
  int HoldRow(int row);
};
