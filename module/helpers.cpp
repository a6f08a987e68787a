#include "module/helpers.h"

#include <cstdint>

int MulDiv(int a, int b, int c) {
  // A zero divisor has no quotient; a song's values must never stop the player.
  if (c == 0) return 0;
  return static_cast<int>(static_cast<int64_t>(a) * b / c);
}
