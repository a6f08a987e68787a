/*
 * Checks the period table in several independent ways, because one mistyped number could pass any
 * single check. Fixed values pin down row 0 and the start of each row, the octave test ties the
 * outer octaves to their neighbours, and the last checks compare with computed pitches and with
 * the order of the entries. The lookups from period to note and from signature to channel count
 * are tested after that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "formats/mod/mod_tables.h"

namespace {

TEST(ModTables, PeriodRowsStartAtTheTellingValues) {
  // Rows 0 to 7 hold finetunes 0 to 7, and rows 8 to 15 hold -8 to -1, which is why the values
  // jump up at row 8.
  const int firsts[16] = {1712, 1700, 1688, 1676, 1664, 1652, 1640, 1628,
                          1814, 1800, 1788, 1774, 1762, 1750, 1736, 1724};
  for (int row = 0; row < 16; row++) EXPECT_EQ(ModPeriodTable[row][0], firsts[row]) << row;
  EXPECT_EQ(ModPeriodTable[8][12], 907);
  EXPECT_EQ(ModPeriodTable[15][12], 862);
  EXPECT_EQ(ModPeriodTable[1][12], 850);
  EXPECT_EQ(ModPeriodTable[7][12], 814);
}

TEST(ModTables, RowZeroIsTheNoteLookupTable) {
  const int notes[60] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906,
                         856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,
                         428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,
                         214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,
                         107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,  56};
  // Notes are numbered from 1, so entry i belongs to note i + 1.
  for (int i = 0; i < 60; i++) EXPECT_EQ(ModPeriodTable[0][i], notes[i]) << i;
}

TEST(ModTables, OuterOctavesFollowTheMiddleOnes) {
  for (int row = 0; row < 16; row++) {
    for (int i = 0; i < 12; i++) {
      EXPECT_EQ(ModPeriodTable[row][i], 2 * ModPeriodTable[row][12 + i]) << row << " " << i;
      // The halves are rounded down: 113 gives 56.
      EXPECT_EQ(ModPeriodTable[row][48 + i], ModPeriodTable[row][36 + i] / 2) << row << " " << i;
    }
  }
}

// Catches mistyped entries: each standard period lies within 1.5 of the
// equal-tempered value for its note and finetune (eighths of a semitone).
TEST(ModTables, MiddleOctavesAreEqualTempered) {
  for (int row = 0; row < 16; row++) {
    const int finetune = row < 8 ? row : row - 16;
    for (int n = 0; n < 36; n++) {
      // For row 8 and n = 0 the finetune is -8, a full semitone down: 856 * 2^(1/12) is about
      // 906.9, and the table has 907.
      const double ideal = 856.0 * std::pow(2.0, -(n + finetune / 8.0) / 12.0);
      EXPECT_NEAR(ModPeriodTable[row][12 + n], ideal, 1.5) << row << " " << n;
    }
  }
}

// A typo of one that stays near the ideal pitch still shows as a period
// that rises with the finetune (rows -8..-1, then 0..+7) or along a row.
TEST(ModTables, PeriodsFallWithFinetuneAndPitch) {
  const int rows[16] = {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7};
  // Equal periods are allowed between neighbouring finetunes, since at period 56 an eighth of a
  // semitone is only about 0.4. Neighbouring notes in a row must differ.
  for (int n = 0; n < kModNotes; n++)
    for (int k = 1; k < 16; k++)
      EXPECT_LE(ModPeriodTable[rows[k]][n], ModPeriodTable[rows[k - 1]][n]) << rows[k] << " " << n;
  for (int row = 0; row < 16; row++)
    for (int n = 1; n < kModNotes; n++)
      EXPECT_LT(ModPeriodTable[row][n], ModPeriodTable[row][n - 1]) << row << " " << n;
}

TEST(ModTables, PeriodsTurnIntoNotes) {
  // 57 lies between the last two entries, 60 and 56, and takes the last note, 60. Below 56 there
  // is no note.
  const struct {
    int period, note;
  } cases[] = {{856, 13}, {855, 14}, {0, 0}, {55, 0}, {56, 60}, {1712, 1}, {4095, 1}, {57, 60}};
  for (const auto& c : cases) EXPECT_EQ(ModNoteFromPeriod(c.period), c.note) << c.period;
  // Every period, against the rule itself: the first row-0 entry at or below.
  for (int period = -1; period <= 5000; period++) {
    int note = 0;
    // Runs from the highest note down, so each match replaces the one before and the lowest
    // matching note remains; with no match it stays 0.
    for (int n = kModNotes; n-- > 0;)
      if (ModPeriodTable[0][n] <= period) note = n + 1;
    ASSERT_EQ(ModNoteFromPeriod(period), note) << period;
  }
}

TEST(ModTables, SignaturesAndTheirChannels) {
  const struct {
    const char* text;
    int channels;
  } cases[] = {{"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"4CHN", 4}, {"6CHN", 6},
               {"CD81", 8}, {"OKTA", 8}, {"16CN", 16}, {"32CN", 32}, {"10CH", 10},
               {"32CH", 32}, {"FLT8", 0}, {"m.k.", 0}, {"2CHN", 0}};
  // Upper and lower case matter, and an unknown signature gives 0 channels.
  for (const auto& c : cases) EXPECT_EQ(ModSignatureChannels(c.text), c.channels) << c.text;
  EXPECT_EQ(kModSignatureCount, 22);
}

}  // namespace
