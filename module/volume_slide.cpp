/*
 * Picks the slide direction from the parameter's two nibbles and the tick, clamping each result.
 */
#include "module/volume_slide.h"

#include <algorithm>

int VolumeSlide(int value, int parameter, int maximum, int tick) {
  const int x = parameter >> 4;
  const int y = parameter & 15;
  if (tick == 0) {
    // F0 takes off nothing here, but slides up by 15 on later ticks.
    if (x == 15) return std::clamp(value - y, 0, maximum);
    if (y == 15) return std::clamp(value + x, 0, maximum);
  } else {
    if (x == 0) return std::clamp(value - y, 0, maximum);
    if (y == 0) return std::clamp(value + x, 0, maximum);
  }
  return value;
}
