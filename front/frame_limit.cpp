/*
 * Turns seconds into a rounded frame count, capped at 2^62 because converting a larger double
 * could overflow the integer.
 */
#include "front/frame_limit.h"

#include <cmath>

#include "front/options.h"

uint64_t OutputFrameLimit(const Settings& settings, uint32_t rate) {
  double seconds = settings.seconds;
  if (seconds < 0) {
    if (!settings.output) return kNoFrameLimit;
    seconds = kRenderSecondsCap;
  }
  double frames = std::round(seconds * rate);
  return frames >= 0x1p62 ? (1ull << 62) : static_cast<uint64_t>(frames);
}
