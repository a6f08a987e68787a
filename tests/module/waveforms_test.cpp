/*
 * Recomputes the waveform tables from their formulas and reports a wrong entry by its index.
 */
#include "module/waveforms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Waveforms, VibratoSineIsFloorOf255SinPiIOver32) {
  // The 32 entries cover half a period, so none is negative.
  for (int i = 0; i < 32; i++)
    EXPECT_EQ(VibratoSineTable[i], static_cast<int>(std::floor(255 * std::sin(M_PI * i / 32))))
        << i;
  EXPECT_EQ(VibratoSineTable[16], 255);
}

TEST(Waveforms, SineAndSquareOfAWholePeriod) {
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(SineWaveTable[i], std::lround(64 * std::sin(2 * M_PI * i / 256))) << i;
    // The second half is 0, not -64 as a symmetric square would have.
    EXPECT_EQ(SquareWaveTable[i], i < 128 ? 64 : 0) << i;
  }
  EXPECT_EQ(SineWaveTable[64], 64);
  EXPECT_EQ(SineWaveTable[192], -64);
}

}  // namespace
