/*
 * Checks two S3M lookup tables entry by entry against the arithmetic behind them; the ramp, for
 * example, runs from -64 at 0 to 64 at 255.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "formats/s3m/s3m_tables.h"

namespace {

TEST(S3mTables, RampFollowsItsRule) {
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(RampTable[i], -64 + (i + 1) / 2) << i;
  }
}

TEST(S3mTables, NotePeriodsAreSixteenTimesTheAmigaPeriods) {
  const int amiga[12] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907};
  for (int s = 0; s < 12; s++) EXPECT_EQ(NotePeriodTable[s], 16 * amiga[s]) << s;
}

}  // namespace
