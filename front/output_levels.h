// The left and right levels of a block of output as the device got it, for
// the live view's meters: the block's peak, 0 to 1.
#pragma once

#include <cstdint>

struct OutputLevels {
  float left;
  float right;
};

// `modeFlags` tells 8- or 16-bit and mono or stereo (MODE_*); a mono block
// gives both sides the same level.
OutputLevels MeasureOutputLevels(const uint8_t* block, uint32_t frames, unsigned modeFlags);
