/*
 * Plays one-pattern songs built from a few cells and compares, tick by tick, what the effect
 * commands make of them. The harness runs the song and records period, volume and voice starts.
 * With s ticks to a row, entry r x s + t of an expected list is tick t of row r, so a row's first
 * entry shows tick 0, before the slides that begin on tick 1. Settings of the whole song are read
 * from the module and the driver instead.
 */
#include <gtest/gtest.h>

#include "tests/formats/s3m/s3m_harness.h"

namespace {

using Ints = std::vector<int>;

// Channel 0 (voice 0) plays C-4 with instrument 1 (volume 64, C2 8363).
S3mCell Note(int row, int volume, int command = 0, int info = 0) {
  // A volume of -1 leaves the volume column empty, so the note sounds at the instrument's 64.
  return {.row = row, .channel = 0, .note = kC4, .instrument = 1, .volume = volume,
          .command = command, .info = info};
}
S3mCell Effect(int row, int command, int info, int channel = 0) {
  return {.row = row, .channel = channel, .command = command, .info = info};
}

struct EffectCase {
  const char* label;
  std::vector<S3mCell> cells;
  Ints periods;  // per tick; empty = not checked
  Ints volumes;
  int speed = 4;
};

// Runs as many ticks as the longer list has and compares whole vectors, so a case that gives both
// lists must give them the same length, as the K and L cases do.
void RunCase(const EffectCase& c) {
  SCOPED_TRACE(c.label);
  S3mSong song(SongWithCells(c.cells, c.speed));
  const int ticks = static_cast<int>(std::max(c.periods.size(), c.volumes.size()));
  const std::vector<ChannelTick> run = song.Run(ticks);
  const Ints periods = PeriodsOf(run), volumes = VolumesOf(run);
  if (!c.periods.empty()) {
    EXPECT_EQ(periods, c.periods);
  }
  if (!c.volumes.empty()) {
    EXPECT_EQ(volumes, c.volumes);
  }
}

// E and F move the period by four times their info: E02 adds 8 on the ticks after the first, EF2
// adds 8 once on tick 0, and FE2 takes off a bare 2. C-9 has period 53, and 53 - 4 x 0xDF = -839
// is kept as 64697. G08 steps by 32; from 1552 that would pass D-4's 1524, so it ends there. G01
// stores 4, which E00 scales again to 16 a tick.
TEST(S3mEffects, PortamentoAndVibratoMoveThePeriod) {
  // The vibrato position stands still on tick 0, so ticks 0 and 1 show the same value, as 1820,
  // 1820 under K. With HFF it runs 0, 0, 15, 30, 45, 60, 11, 26 in a cycle of 64, and the square
  // wave adds 120 in the first half and nothing in the second. In the ramp, -22.5 goes down to
  // -23, times 4 is -92, hence 1620; rounding toward zero would give 1624.
  const EffectCase cases[] = {
      {"E02 from tick 1", {Note(0, -1, 'E', 0x02)}, {1712, 1720, 1728, 1736}, {}},
      {"F02 from tick 1", {Note(0, -1, 'F', 0x02)}, {1712, 1704, 1696, 1688}, {}},
      {"EF2 fine, on tick 0 only", {Note(0, -1, 'E', 0xF2)}, {1720, 1720, 1720, 1720}, {}},
      {"FE2 extra fine", {Note(0, -1, 'F', 0xE2)}, {1710, 1710, 1710, 1710}, {}},
      {"F wraps around in 16 bits",
       {{.row = 0,
         .channel = 0,
         .note = S3mNote(9, 0),
         .instrument = 1,
         .command = 'F',
         .info = 0xDF}},
       {53, 64697, 63805, 62913},
       {}},
      {"G reaches the target exactly and stays",
       {Note(0, -1),
        {.row = 1, .channel = 0, .note = kD4, .instrument = 1, .command = 'G', .info = 8},
        Effect(2, 'G', 0)},
       {1712, 1712, 1712, 1712, 1712, 1680, 1648, 1616, 1616, 1584, 1552, 1524, 1524},
       {}},
      {"E, F and G share one memory, G stores x4",
       {Note(0, -1, 'E', 1), Effect(1, 'G', 1), Effect(2, 'E', 0)},
       {1712, 1716, 1720, 1724, 1724, 1720, 1716, 1712, 1712, 1728, 1744, 1760},
       {}},
      {"G reads a value stored by E unscaled",
       {Note(0, -1, 'E', 2), Effect(1, 'G', 0)},
       {1712, 1720, 1728, 1736, 1736, 1734, 1732, 1730},
       {}},
      {"H44 depth factor 4", {Note(0, -1, 'H', 0x44)}, {1712, 1712, 1724, 1732}, {}},
      {"H4F depth factor 4", {Note(0, -1, 'H', 0x4F)}, {1712, 1712, 1756, 1796}, {}},
      {"U4F depth factor 1", {Note(0, -1, 'U', 0x4F)}, {1712, 1712, 1720, 1732}, {}},
      {"ramp vibrato shifts toward minus infinity",
       {Note(0, -1, 'S', 0x31), Effect(1, 'H', 0x8F)},
       {1712, 1712, 1712, 1712, 1592, 1592, 1620, 1652},
       {}},
      {"square vibrato only raises the period",
       {Note(0, -1, 'S', 0x32), Effect(1, 'H', 0xFF)},
       {1712, 1712, 1712, 1712, 1712, 1712, 1712, 1712, 1832, 1832, 1832, 1832, 1712, 1712, 1832,
        1832},
       {},
       8},
      {"K goes on with the vibrato and slides",
       {Note(0, -1, 'H', 0x4F), Effect(1, 'K', 0x02)},
       {1712, 1712, 1756, 1796, 1820, 1820, 1832, 1820},
       {64, 64, 64, 64, 64, 62, 60, 58}},
      {"L slides toward the target and the volume",
       {Note(0, 32),
        Effect(1, 'G', 8),
        {.row = 2, .channel = 0, .note = kD4, .command = 'L', .info = 0x04}},
       {1712, 1712, 1712, 1712, 1712, 1712, 1712, 1712, 1712, 1680, 1648, 1616},
       {32, 32, 32, 32, 32, 32, 32, 32, 32, 28, 24, 20}},
      {"J37 arpeggio", {Note(0, -1, 'J', 0x37)}, {1712, 1440, 1140, 1712}, {}},
      {"J01 across the octave",
       {{.row = 0,
         .channel = 0,
         .note = S3mNote(4, 11),
         .instrument = 1,
         .command = 'J',
         .info = 0x01}},
       {907, 907, 856, 907},
       {}},
      {"J works from the note, not the slid period",
       {Note(0, -1, 'E', 8), Effect(1, 'J', 0x37), Effect(2, 'A', 4)},
       {1712, 1744, 1776, 1808, 1712, 1440, 1140, 1712, 1808},
       {}},
  };
  for (const EffectCase& c : cases) RunCase(c);
}

// In D, a nibble of 15 beside a 0 is a plain slide of 15 that also acts on tick 0; beside another
// value it marks a fine slide of that value, done once. I21 sounds for 2 + 1 ticks and is silent
// for 1 + 1. SE2 plays its row three times, and D04 slides on the second tick of each pass: 28,
// 24, 20.
TEST(S3mEffects, VolumeEffects) {
  const EffectCase cases[] = {
      {"D0F slides on tick 0 too", {Note(0, 32, 'D', 0x0F)}, {}, {17, 2, 0, 0}},
      {"DF0 slides on tick 0 too", {Note(0, 32, 'D', 0xF0)}, {}, {47, 62, 64, 64}},
      {"DF3 once on tick 0", {Note(0, 32, 'D', 0xF3)}, {}, {29, 29, 29, 29}},
      {"D3F once on tick 0", {Note(0, 32, 'D', 0x3F)}, {}, {35, 35, 35, 35}},
      {"DFF is a fine slide down", {Note(0, 32, 'D', 0xFF)}, {}, {17, 17, 17, 17}},
      {"D04 from tick 1", {Note(0, 32, 'D', 0x04)}, {}, {32, 28, 24, 20}},
      {"D40 from tick 1", {Note(0, 32, 'D', 0x40)}, {}, {32, 36, 40, 44}},
      {"D44 does nothing", {Note(0, 32, 'D', 0x44)}, {}, {32, 32, 32, 32}},
      {"D00 and K00 reuse the memory",
       {Note(0, 32, 'D', 0x04), Effect(1, 'D', 0), Effect(2, 'K', 0)},
       {},
       {32, 28, 24, 20, 20, 16, 12, 8, 8, 4, 0, 0}},
      {"R4F tremolo", {Note(0, 32, 'R', 0x4F)}, {}, {32, 32, 40, 52}},
      {"tremolo stops at 64", {Note(0, 60, 'R', 0x4F)}, {}, {60, 60, 64, 64}},
      {"tremolo stops at 0",
       {Note(0, 4, 'S', 0x41), Effect(1, 'R', 0x4F)},
       {},
       {4, 4, 4, 4, 0, 0, 0, 0}},
      {"I21 tremor", {Note(0, -1, 'I', 0x21)}, {}, {64, 64, 64, 0, 0, 64}, 6},
      {"the tremor counter runs across rows",
       {Note(0, -1, 'I', 0x21), Effect(1, 'I', 0)},
       {},
       {64, 64, 64, 0, 0, 64, 64, 64}},
      {"SC2 cuts at tick 2", {Note(0, -1, 'S', 0xC2)}, {}, {64, 64, 0, 0}},
      {"SC0 cuts at once", {Note(0, -1, 'S', 0xC0)}, {}, {0, 0, 0, 0}},
      {"Q23 lowers by 2 on each retrigger",
       {Note(0, 32, 'Q', 0x23)},
       {},
       {32, 32, 32, 30, 30, 30},
       6},
      {"Q63 takes two thirds", {Note(0, 32, 'Q', 0x63)}, {}, {32, 32, 32, 21, 21, 21}, 6},
      {"QF3 doubles up to 64", {Note(0, 40, 'Q', 0xF3)}, {}, {40, 40, 40, 64, 64, 64}, 6},
      {"SE2 runs effects on every pass",
       {Note(0, 32, 'D', 0x04), Effect(0, 'S', 0xE2, 2), Note(1, -1)},
       {},
       {32, 28, 28, 24, 24, 20, 64},
       2},
  };
  for (const EffectCase& c : cases) RunCase(c);
}

TEST(S3mEffects, StartsOfTheVoice) {
  // At 4 ticks a row, SD1 on row 1 starts the sample at 4 + 1 = 5, while SD4 waits for a tick the
  // row does not have. Q03 counts 3 ticks across the row change, to 3 and 6; an instrument on row
  // 1 starts the sample at 4 and counts anew to 7.
  const struct {
    const char* label;
    std::vector<S3mCell> cells;
    Ints starts;
    int ticks;
    int speed;
  } cases[] = {
      {"SD2 delays the note", {Note(0, -1, 'S', 0xD2)}, {2}, 4, 4},
      {"SD at the speed never starts", {Note(0, -1, 'S', 0xD4)}, {}, 8, 4},
      {"SD without a note restarts the sample", {Note(0, -1), Effect(1, 'S', 0xD1)}, {0, 5}, 8, 4},
      {"Q03 every 3 ticks", {Note(0, -1, 'Q', 0x03)}, {0, 3}, 6, 6},
      {"the retrigger countdown carries over",
       {Note(0, -1, 'Q', 0x03), Effect(1, 'Q', 0)},
       {0, 3, 6},
       8,
       4},
      {"an instrument resets the countdown",
       {Note(0, -1, 'Q', 0x03),
        {.row = 1, .channel = 0, .instrument = 1, .command = 'Q', .info = 0}},
       {0, 3, 4, 7},
       8,
       4},
      {"SE2 plays the note once",
       {Note(0, -1), Effect(0, 'S', 0xE2, 2), Note(1, -1)},
       {0, 6},
       8,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    S3mSong song(SongWithCells(c.cells, c.speed));
    EXPECT_EQ(song.StartTicks(c.ticks), c.starts);
  }
}

TEST(S3mEffects, SampleOffsetIsRememberedAndOnlyUsedOnItsRow) {
  // O02 means 2 x 256 = 512, and O00 takes the last offset again. At speed 1 a tick is a row, so
  // run[2] is the note without O.
  S3mSong song(SongWithCells({Note(0, -1, 'O', 2), Note(1, -1, 'O', 0), Note(2, -1)}, 1));
  const std::vector<ChannelTick> run = song.Run(3);
  EXPECT_EQ(run[0].start, 512u);
  EXPECT_EQ(run[1].start, 512u);
  EXPECT_TRUE(run[2].started());
  EXPECT_EQ(run[2].start, 0u);
}

TEST(S3mEffects, PatternLoops) {
  const struct {
    const char* label;
    std::vector<S3mCell> cells;
    Ints startedPeriods;
  } cases[] = {
      {"SB0 then SB2 plays the loop three times",
       {Note(0, -1),
        Effect(0, 'S', 0xB0, 2),
        {.row = 1, .channel = 0, .note = kD4, .instrument = 1},
        Effect(1, 'S', 0xB2, 2),
        {.row = 2, .channel = 0, .note = kE4, .instrument = 1}},
       {1712, 1524, 1712, 1524, 1712, 1524, 1356}},
      // The loop row starts at 0, so without SB0 the loop goes back to row 1.
      {"SB1 without SB0",
       {Note(0, -1),
        {.row = 1, .channel = 0, .note = kD4, .instrument = 1},
        {.row = 2, .channel = 0, .note = kE4, .instrument = 1},
        Effect(2, 'S', 0xB1, 2)},
       {1712, 1524, 1356, 1524, 1356}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    S3mSong song(SongWithCells(c.cells, 1));
    Ints started;
    // One tick more than the expected starts: it lands on the empty row 3, where a further round
    // of the loop would show as an extra start.
    for (const ChannelTick& t : song.Run(static_cast<int>(c.startedPeriods.size()) + 1))
      if (t.started()) started.push_back(t.period);
    EXPECT_EQ(started, c.startedPeriods);
  }
}

// At 3 ticks a row, row 2 first covers ticks 6 to 8. SB1 turns back on tick 6, so D04 is no longer
// there on 7 and 8 and the volume stays 32. On the second pass the loop is used up, and D04 gives
// 28 and 24 on ticks 16 and 17.
TEST(S3mEffects, ALoopBackToRowZeroReadsAnEmptyRowForTheRestOfItsTicks) {
  RunCase({"SB1 after SB0 on row 0",
           {Note(0, 32), Effect(0, 'S', 0xB0, 2), Effect(2, 'D', 0x04), Effect(2, 'S', 0xB1, 2)},
           {},
           {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 28, 24, 24, 24, 24},
           3});
}

// A00, T below 0x20 and V above 0x40 leave the old value in place. Accepted values show after a
// single tick, hence Run(1).
TEST(S3mEffects, SpeedTempoAndGlobalVolumeIgnoreValuesOutOfRange) {
  const struct {
    int command, info;
    int speed, tempo, globalVolume;
  } cases[] = {
      {'A', 0x00, 4, 125, 64}, {'A', 0x03, 3, 125, 64}, {'A', 0xFF, 255, 125, 64},
      {'T', 0x1F, 4, 125, 64}, {'T', 0x20, 4, 32, 64},  {'V', 0x41, 4, 125, 64},
      {'V', 0x40, 4, 125, 64}, {'V', 0x10, 4, 125, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.command)) + std::to_string(c.info));
    S3mSong song(SongWithCells({Note(0, -1, c.command, c.info)}));
    song.Run(1);
    EXPECT_EQ(song->speed, c.speed);
    EXPECT_EQ(song.driver.tempo, c.tempo);
    EXPECT_EQ(song->globalVolume, c.globalVolume);
  }
}

TEST(S3mEffects, PanAndWaveformControl) {
  S3mSong song(SongWithCells({Note(0, -1, 'S', 0x8F), Effect(1, 'S', 0x33), Effect(2, 'S', 0x45),
                              Effect(3, 'H', 0x8F)}, 1));
  song.Run(3);
  EXPECT_EQ(song.driver.voices[0].panning, 240);
  // S3x sets the low nibble (vibrato) and S4x the high one (tremolo), and neither wipes out the
  // other.
  EXPECT_EQ(song->channels[0].waveformControl, 0x53);
  // Random vibrato stays within the depth.
  for (int period : song.Periods(8)) {
    // 120 is the swing at depth 15, as in the square wave's 1832 - 1712.
    EXPECT_GE(period, 1712 - 120);
    EXPECT_LE(period, 1712 + 120);
  }
}

}  // namespace
