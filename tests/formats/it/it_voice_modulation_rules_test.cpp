/*
 * Checks the voice modulation formulas as plain functions, with the random number passed in so
 * that results can be predicted. The volume and pan variations return a new value and keep
 * nothing. The auto-vibrato also moves a position and a sweep that the caller owns and passes
 * again on the next tick, so its tests depend on what those two hold before the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "formats/it/it_tables.h"
#include "formats/it/it_voice_modulation_rules.h"

namespace {

TEST(ItVoiceModulationRules, RandomVolumeVariation) {
  for (int r = 0; r < 256; r++) {
    for (int volume : {0, 1, 64, 127, 128}) EXPECT_EQ(ItRandomVolume(volume, 0, r), volume);
  }
  // Upward swings from 128 must be held at 128, and the widest downward swing must end at exactly
  // 0.
  int low = 999, high = -1;
  for (int r = 0; r < 256; r++) {
    const int v = ItRandomVolume(128, 100, r);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 128);
  EXPECT_EQ(ItRandomVolume(100, 50, 128), 100);  // the middle byte adds nothing
  EXPECT_EQ(ItRandomVolume(128, 100, 256 + 255), 128);  // only the low byte counts
}

// The swing is ((r - 128) x variation) >> 7, then held in 0..64: 32 with variation 64 and r 0
// gives -32, so 0; with variation 32 and r 192 it gives 32 + 16 = 48.
TEST(ItVoiceModulationRules, RandomPanVariation) {
  EXPECT_EQ(ItRandomPan(20, 0, 0), 20);
  EXPECT_EQ(ItRandomPan(32, 64, 0), 0);
  EXPECT_EQ(ItRandomPan(32, 64, 255), 64);
  EXPECT_EQ(ItRandomPan(32, 32, 192), 48);
}

TEST(ItVoiceModulationRules, AutoVibratoDepthGrowsByRateOver256PerTick) {
  // Square wave: +64 for positions 1..127, so the shift is depth / 4.
  const AUTO_VIBRATO vibrato = {1, 16, 32, 2};
  uint8_t position = 0;
  uint16_t sweep = 0;
  uint32_t frequency = 0;
  for (int tick = 1; tick <= 300; tick++) {
    frequency = ItAutoVibrato(65536, vibrato, position, sweep, 0);
    const int depth = std::min(tick / 8, 16);
    EXPECT_EQ(sweep >> 8, depth) << tick;
    if (tick < 128) {
      EXPECT_EQ(frequency, SlideUpTable[depth / 4]) << tick;
    }
  }
  // The position wraps as a byte, to 44 here, while the sweep stops growing once the full depth is
  // reached.
  EXPECT_EQ(position, 300 % 256);
  EXPECT_LT(sweep, 17 * 256);
}

TEST(ItVoiceModulationRules, AutoVibratoWaveformsAndQuietCases) {
  uint8_t position = 63;  // the next step reads entry 64, the sine's top
  uint16_t sweep = 16 * 256;
  EXPECT_EQ(ItAutoVibrato(65536, {1, 16, 1, 0}, position, sweep, 0),
            SlideUpTable[(64 * 16) >> 8]);
  // Waveform 3 and above take (random & 127) - 64 as the wave value.
  for (int random : {0, 127, 64, 0x1234}) {
    for (uint8_t waveform : {3, 200}) {
      position = 0;
      // A sweep of 64 x 256 gives the full depth at once. Random 0x1234 then makes w = 52 - 64 =
      // -12 and a shift of -768 >> 8 = -3, so entry 3 of the down table.
      sweep = 64 * 256;
      const int w = (random & 127) - 64;
      EXPECT_EQ(ItAutoVibrato(65536, {5, 64, 1, waveform}, position, sweep, random),
                w < 0 ? SlideDownTable[-((w * 64) >> 8)] : SlideUpTable[(w * 64) >> 8])
          << random;
    }
  }
  // Depth 0 does nothing at all; speed 0 moves only the sweep.
  position = 0;
  sweep = 0;
  EXPECT_EQ(ItAutoVibrato(8363, {4, 0, 9, 0}, position, sweep, 0), 8363u);
  EXPECT_EQ(sweep, 0);
  // A sweep of 9 is still depth 9 >> 8 = 0, so the frequency stays as it was.
  EXPECT_EQ(ItAutoVibrato(8363, {0, 16, 9, 0}, position, sweep, 0), 8363u);
  EXPECT_EQ(sweep, 9);
  EXPECT_EQ(position, 0);
}

TEST(ItVoiceModulationRules, FadeOutCountsDownToZero) {
  uint16_t level = 1024;
  int steps = 0;
  while (level != 0) {
    level = ItFadeStep(level, 256);
    steps++;
  }
  EXPECT_EQ(steps, 4);
  // A step larger than the level must give 0; an unsigned 100 - 300 would wrap to a high level.
  EXPECT_EQ(ItFadeStep(100, 300), 0);
  EXPECT_EQ(ItFadeStep(100, 0), 100);
}

}  // namespace
