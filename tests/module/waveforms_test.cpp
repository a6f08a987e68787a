#include "module/waveforms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Waveforms, VibratoSineIsFloorOf255SinPiIOver32) {
  for (int i = 0; i < 32; i++)
    EXPECT_EQ(VibratoSineTable[i], static_cast<int>(std::floor(255 * std::sin(M_PI * i / 32))))
        << i;
  EXPECT_EQ(VibratoSineTable[16], 255);
}

}  // namespace
