/*
 * Checks all 120 note frequencies against 2048 doubled every twelve notes and rounded to nearest,
 * so entry 60, five octaves up, is 65536.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "formats/it/it_tables.h"

namespace {

TEST(ItTables, NoteFreqTableFollowsItsRule) {
  for (int n = 0; n < 120; n++)
    EXPECT_EQ(NoteFreqTable[n], static_cast<uint32_t>(std::lround(2048.0 * std::pow(2.0, n / 12.0)))) << n;
  EXPECT_EQ(NoteFreqTable[0], 2048u);
  EXPECT_EQ(NoteFreqTable[60], 65536u);
  EXPECT_EQ(NoteFreqTable[119], 1979448u);
}

}  // namespace
