/*
 * Compares the slide functions with worked results: linear slides multiply by a table factor over
 * 65536, while period slides recompute the frequency through the clock 14317456. The last test
 * takes both styles to their limits.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "formats/it/it_slides.h"

namespace {

constexpr bool kLinear = true;
constexpr bool kPeriod = false;

TEST(ItSlides, LinearSlidesUseTheFactorTables) {
  EXPECT_EQ(SlideFrequencyUp(8363, 1, kLinear), 8363u * 65773 / 65536);
  EXPECT_EQ(SlideFrequencyDown(8363, 1, kLinear), 8363u * 65300 / 65536);
  // 192 steps make one octave, so the frequency doubles.
  EXPECT_EQ(SlideFrequencyUp(10000, 192, kLinear), 20000u);
  EXPECT_EQ(FineSlideFrequencyUp(8363, 1), 8363u * 65595 / 65536);
  EXPECT_EQ(FineSlideFrequencyDown(8363, 7), 8363u * 65359 / 65536);
  // The odd entry 131 of the down table is used as it is.
  EXPECT_EQ(ShiftFrequency(65536, -131), 10840u);
  EXPECT_EQ(ShiftFrequency(65536, 256), 165140u);
  EXPECT_EQ(ShiftFrequency(8363, 0), 8363u);
}

TEST(ItSlides, PeriodStyleSlidesWorkOnTheAmigaClock) {
  // 14317456 * 8363 / (14317456 - 4 * 8363) is about 8382.6, cut to 8382.
  EXPECT_EQ(SlideFrequencyUp(8363, 1, kPeriod), 8382u);
  EXPECT_EQ(SlideFrequencyDown(8363, 1, kPeriod),
            static_cast<uint32_t>(8363LL * 14317456 / (14317456 + 33452)));
  EXPECT_EQ(SlideFrequencyUp(8363, 0, kPeriod), 8363u);
}

TEST(ItSlides, SlidesNeitherDivideByZeroNorWrap) {
  // 4 x m x F reaches the clock: the frequency stays where it is.
  EXPECT_EQ(SlideFrequencyUp(3579364, 1, kPeriod), 3579364u);
  EXPECT_EQ(SlideFrequencyUp(4000000, 255, kPeriod), 4000000u);
  EXPECT_EQ(SlideFrequencyUp(0x7FFFFFFF, 255, kLinear), 0x7FFFFFFFu);
  // 4 x 3579363 leaves a divisor of 4, so the quotient passes 31 bits and is held at the maximum.
  EXPECT_EQ(SlideFrequencyUp(3579363, 1, kPeriod), 0x7FFFFFFFu);
  EXPECT_EQ(SlideFrequencyDown(0xFFFFFFFF, 255, kPeriod), 14317456u / 1020);
}

}  // namespace
