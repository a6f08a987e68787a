/*
 * Checks the XM lookup tables against the formulas that generate them, entry by entry, and then
 * against a few literal values that do not depend on the floating-point results.
 */
#include "formats/xm/xm_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

TEST(XmTables, LinearFrequenciesFollowTheirRule) {
  for (int i = 0; i < kLinearSteps; i++)
    EXPECT_EQ(LinearFrequencyTable[i],
              static_cast<uint32_t>(std::floor(535232 * std::pow(2.0, -i / 768.0))))
        << i;
  EXPECT_EQ(LinearFrequencyTable[0], 535232u);
  EXPECT_EQ(LinearFrequencyTable[1], 534749u);
  // Half of the 768 steps is half an octave, so this is 535232 divided by the square root of 2.
  EXPECT_EQ(LinearFrequencyTable[384], 378466u);
  EXPECT_EQ(LinearFrequencyTable[767], 267857u);
}

TEST(XmTables, AmigaPeriodsAreRoundedSemitoneStepsBut10EntriesOneLower) {
  // round(856 * 2^(-i/96)) for i = -8..95, except these, one lower.
  const std::set<int> lower = {16, 32, 40, 41, 48, 56, 64, 72, 91, 92};
  for (int i = kAmigaPeriodFirst; i < kAmigaPeriodFirst + kAmigaPeriodCount; i++) {
    const int rule = static_cast<int>(std::lround(856 * std::pow(2.0, -i / 96.0)));
    EXPECT_EQ(static_cast<int>(AmigaPeriod(i)), lower.count(i) ? rule - 1 : rule) << i;
  }
  EXPECT_EQ(AmigaPeriod(-8), 907u);
  EXPECT_EQ(AmigaPeriod(95), 431u);
  // Past B at finetune +7 comes the next octave's C.
  EXPECT_EQ(AmigaPeriod(96), 428u);
}

TEST(XmTables, AutoVibratoSineIsHalfAPeriodOf64) {
  // The index runs over half a sine wave and the result is floored: entry 32 is 64 * sin(45
  // degrees) = 45.25, stored as 45.
  for (int i = 0; i < 128; i++)
    EXPECT_EQ(AutoVibratoSineTable[i], static_cast<int>(std::floor(64 * std::sin(M_PI * i / 128))))
        << i;
  EXPECT_EQ(AutoVibratoSineTable[1], 1);
  EXPECT_EQ(AutoVibratoSineTable[32], 45);
  EXPECT_EQ(AutoVibratoSineTable[64], 64);
  EXPECT_EQ(AutoVibratoSineTable[127], 1);
}

TEST(XmTables, EmptyRowHoldsAnEmptyNoteForEachOf32Channels) {
  // In a packed XM note 0x80 has the packing bit set and no field bits, so no data follows it.
  for (uint8_t byte : EmptyRow) EXPECT_EQ(byte, 0x80);
}

}  // namespace
