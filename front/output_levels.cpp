/*
 * Finds the highest peak on each side of an interleaved block. Both sample sizes are brought to
 * the 16-bit scale first, so one divisor serves both.
 */
#include "front/output_levels.h"

#include <cstdlib>

#include "mixer/flags.h"

namespace {

// Signed 16-bit little-endian, or 8-bit with its 128 offset, as a magnitude.
int Magnitude(const uint8_t* sample, bool sixteenBit) {
  if (sixteenBit)
    return std::abs(static_cast<int16_t>(static_cast<uint16_t>(sample[0] | sample[1] << 8)));
  // Silence is byte 128: byte 0 gives 128 * 256 = 32768, which is full level, and byte 255 gives
  // 127 * 256 = 32512, just under it.
  return std::abs((sample[0] - 128) * 256);
}

}  // namespace

OutputLevels MeasureOutputLevels(const uint8_t* block, uint32_t frames, unsigned modeFlags) {
  if (!block || frames == 0) return {0.0f, 0.0f};
  const bool sixteenBit = (modeFlags & MODE_16BIT) != 0;
  const bool stereo = (modeFlags & MODE_STEREO) != 0;
  const unsigned bytes = sixteenBit ? 2 : 1;
  int left = 0;
  int right = 0;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* frame = block + static_cast<std::size_t>(i) * bytes * (stereo ? 2 : 1);
    const int l = Magnitude(frame, sixteenBit);
    const int r = stereo ? Magnitude(frame + bytes, sixteenBit) : l;
    if (l > left) left = l;
    if (r > right) right = r;
  }
  return {static_cast<float>(left) / 32768.0f, static_cast<float>(right) / 32768.0f};
}
