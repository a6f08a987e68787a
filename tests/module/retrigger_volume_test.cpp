/*
 * Checks the volume that each multi-retrigger type makes of the same starting volume.
 */
#include "module/retrigger_volume.h"

#include <gtest/gtest.h>

namespace {

TEST(RetriggerVolume, EachTypeGivesItsListedVolume) {
  // From volume 30, types 0..F: -1 -2 -4 -8 -16, 2/3, 1/2, +1 +2 +4 +8 +16, 3/2, x2.
  const int expected[16] = {30, 29, 28, 26, 22, 14, 20, 15, 30, 31, 32, 34, 38, 46, 45, 60};
  // Types 0 and 8 leave 30 as it is; type 6 gives 30 x 2/3 = 20.
  for (int type = 0; type < 16; type++)
    EXPECT_EQ(MultiRetriggerVolumeChange(type, 30), expected[type]) << type;
  EXPECT_EQ(MultiRetriggerVolumeChange(0x1F, 30), 60) << "the type is 4 bits";
}

}  // namespace
