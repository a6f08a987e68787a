/*
 * Checks the effects that share the volume column with plain volumes, by tracing channel 0 tick by
 * tick. Values above 64 are split into groups of ten, one per effect, and the digit within the
 * group is the parameter. Most expectations are lists of values in a table; tone portamento and
 * vibrato have their own tests because they work together with the G and H commands. Rows last six
 * ticks, so index 6 of a trace is row 1's first tick.
 */
#include <gtest/gtest.h>

#include <vector>

#include "formats/it/it_tables.h"
#include "tests/formats/it/it_harness.h"

namespace {

const long f0 = 8363;
// One slide step, with 65536 as factor 1. The fraction is dropped at each step, so several steps
// must be chained as nested calls, not merged into one factor.
long Scaled(long f, long factor) { return f * factor / 65536; }

ItCell NoteWithVolume(int volume, int row = 0, int note = 60) {
  ItCell cell;
  cell.row = row;
  cell.note = note;
  cell.instrument = 1;
  cell.volume = volume;
  return cell;
}

ItCell VolumeAt(int row, int volume) {
  ItCell cell;
  cell.row = row;
  cell.volume = volume;
  return cell;
}

struct Case {
  const char* name;
  std::vector<ItCell> cells;
  int ticks;
  bool frequency;  // else the channel volume
  // Compared with the first values of the trace only, so it may be shorter than ticks but never
  // longer.
  std::vector<long> expected;
};

// Digit 0 repeats the remembered value: 68 is 65 + 3 and takes 40 to 43 on its row's first tick,
// then 65 on row 1 adds 3 again at tick 6. The pitch slides move four table steps per digit, so
// 107, digit 2, uses entry 8.
TEST(ItVolumeColumn, EffectsOverTheirRows) {
  // The sample's default volume is 40; a note cell's volume column value
  // above 64 is an effect, not a volume.
  const Case cases[] = {
      {"fine up 3, then again from memory",
       {NoteWithVolume(68), VolumeAt(1, 65)},
       7,
       false,
       {43, 43, 43, 43, 43, 43, 46}},
      {"fine down shares the memory",
       {NoteWithVolume(68), VolumeAt(1, 75)},
       7,
       false,
       {43, 43, 43, 43, 43, 43, 40}},
      {"slide up 9 on later ticks, at most 64",
       {NoteWithVolume(94)},
       5,
       false,
       {40, 49, 58, 64, 64}},
      {"slide down 5", {NoteWithVolume(100)}, 4, false, {40, 35, 30, 25}},
      {"pitch down 2 slides by 8 steps",
       {NoteWithVolume(107)},
       3,
       true,
       {f0, Scaled(f0, SlideDownTable[8]),
        Scaled(Scaled(f0, SlideDownTable[8]), SlideDownTable[8])}},
      {"pitch up 1 from its own memory",
       {NoteWithVolume(116), VolumeAt(1, 115)},
       8,
       true,
       {f0, Scaled(f0, SlideUpTable[4]), Scaled(Scaled(f0, SlideUpTable[4]), SlideUpTable[4])}},
  };
  for (const Case& c : cases) {
    ItSongPlan plan = ItSongWithCells(c.cells);
    plan.samples[0].defaultVolume = 40;
    const std::vector<long> seen = Trace(plan, c.ticks, [&](const ItTickView& v) {
      return c.frequency ? long{v.channel.frequency} : long{v.channel.volume};
    });
    const std::vector<long> head(seen.begin(), seen.begin() + static_cast<long>(c.expected.size()));
    EXPECT_EQ(head, c.expected) << c.name;
  }
}

TEST(ItVolumeColumn, PortamentoUsesTheSpeedTableAndGsMemory) {
  // Digit 2 is speed 4; a G00 on the next row goes on with the same memory.
  ItSongPlan plan = ItSongWithCells({NoteWithVolume(10), NoteWithVolume(195, 1, 72),
                                     ItCell{2, 0, -1, -1, -1, 'G', 0}});
  const std::vector<long> seen =
      Trace(plan, 14, [](const ItTickView& v) { return long{v.channel.frequency}; });
  long f = f0;
  for (int t = 7; t < 14; t++) {
    // Ticks 6 and 12 are the first ticks of rows 1 and 2, where the pitch does not slide. The
    // target, an octave up, is not reached in these six steps.
    if (t != 12) f = Scaled(f, SlideUpTable[4]);
    EXPECT_EQ(seen[static_cast<size_t>(t)], f) << t;
  }
  EXPECT_EQ(seen[6], f0);
}

// H80 gives speed 8 and no depth. Volume 206 is 203 + 3, so the depth becomes 3 x 4 = 12 and the
// speed stays from the H command.
TEST(ItVolumeColumn, VibratoDepthSetsFourTimesTheDigit) {
  ItSongPlan plan = ItSongWithCells({ItCell{0, 0, 60, 1, -1, 'H', 0x80}, VolumeAt(1, 206)});
  ItSong song(plan);
  song.Run(7);
  EXPECT_EQ(song->channels[0].vibratoDepth, 12);
  EXPECT_EQ(song->channels[0].vibratoSpeed, 8);
  EXPECT_EQ(song->channels[0].vibratoPosition, 7 * 32);  // every tick, tick 0 too
  EXPECT_NE(song.driver.voices[0].frequency, static_cast<unsigned>(f0));
}

}  // namespace
