/*
 * Turns loop and delay commands into countdowns that send the row back until they run out.
 */
#include "module/row_repeats.h"

void ROW_REPEATS::Loop(int& row, int y) {
  if (y == 0) {
    loopRow = static_cast<int16_t>(row - 1);
    return;
  }
  if (loopCount != 0)
    loopCount--;
  else
    loopCount = static_cast<uint8_t>(y);
  if (loopCount != 0) row = loopRow;
}

int ROW_REPEATS::HoldRow(int row) {
  if (delayRequest != 0) {
    delayCount = delayRequest;
    delayRequest = 0;
  }
  // A count of 3 steps back twice; the third call goes on.
  if (delayCount != 0 && delayCount-- != 1) return row - 1;
  return row;
}
