// Random variations and the sample's auto-vibrato as the voices play them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "formats/it/it_tables.h"
#include "tests/formats/it/it_harness.h"

namespace {

// Q00 restarts the note on every tick, each start drawing a new variation.
std::vector<long> InstrumentVolumes(int globalVolume, int variation, int ticks) {
  // At speed 255 row 0 outlasts the 250 ticks asked for at most, so Q00 stays in force for the
  // whole trace.
  ItSongPlan plan = ItSongWithCells({NoteWith('Q', 0x00)}, 255);
  plan.instruments[0].globalVolume = globalVolume;
  plan.instruments[0].randomVolume = variation;
  // A fixed seed makes the draws the same on each run, which the limits on spread and count below
  // need.
  std::srand(7);
  return Trace(plan, ticks,
               [](const ItTickView& v) { return long{v.voice.instrumentGlobalVolume}; });
}

TEST(ItModulationVoices, RandomVolumeVariation) {
  for (long v : InstrumentVolumes(100, 0, 50)) EXPECT_EQ(v, 100);
  const std::vector<long> varied = InstrumentVolumes(128, 100, 250);
  EXPECT_EQ(*std::max_element(varied.begin(), varied.end()), 128);
  EXPECT_LE(*std::min_element(varied.begin(), varied.end()), 16);
  for (long v : varied) EXPECT_GE(v, 0);
  EXPECT_GT(std::set<long>(varied.begin(), varied.end()).size(), 30u);
}

// At speed 1 each tick plays a new row, so the 64 ticks give 64 notes and 64 draws. The channel's
// pan is read, not the driver's panning.
TEST(ItModulationVoices, RandomPanVariationAtEachNote) {
  std::vector<ItCell> notes;
  for (int row = 0; row < 64; row++) {
    notes.push_back(NoteWith(0, 0));
    notes.back().row = row;
  }
  ItSongPlan plan = ItSongWithCells(notes, 1);
  plan.instruments[0].randomPan = 32;
  std::srand(3);
  ItSong song(plan);
  std::set<long> pans;
  for (int t = 0; t < 64; t++) {
    song.Run(1);
    pans.insert(song->channels[0].pan);
  }
  // pan 32 moves by ((r - 128) x 32) >> 7: -32..31
  EXPECT_GT(pans.size(), 20u);
  EXPECT_GE(*pans.begin(), 0);
  EXPECT_LE(*pans.rbegin(), 63);
}

// The sweep gains 32 a tick and the depth is sweep >> 8, so depth 16 comes at tick 128. At t = 39
// the depth is 40 / 8 = 5 and the shift 5 / 4 = 1 table step.
TEST(ItModulationVoices, AutoVibratoDepthGrowsOver128Ticks) {
  ItSongPlan plan = ItSongWithCells({NoteWith(0, 0)}, 255);
  plan.samples[0].vibratoSpeed = 1;
  plan.samples[0].vibratoDepth = 16;
  plan.samples[0].vibratoRate = 32;
  plan.samples[0].vibratoWaveform = 2;  // square: +64 for positions 1..127
  ItSong song(plan);
  // Stops at 127 ticks because the square wave is +64 only up to position 127; the formula inside
  // holds for that half alone.
  for (int t = 0; t < 127; t++) {
    song.Run(1);
    const int depth = (t + 1) / 8;
    ASSERT_EQ(song.driver.voices[0].frequency, 8363u * SlideUpTable[depth / 4] / 65536) << t;
  }
  song.Run(1);
  EXPECT_EQ(song->voices[0].autoVibratoSweep >> 8, 16);
  // The depth must stay at 16 however long the note goes on.
  for (int t = 0; t < 200; t++) song.Run(1);
  EXPECT_EQ(song->voices[0].autoVibratoSweep >> 8, 16);
}

TEST(ItModulationVoices, RandomAutoVibratoChangesEveryTick) {
  ItSongPlan plan = ItSongWithCells({NoteWith(0, 0)}, 255);
  plan.samples[0].vibratoSpeed = 8;
  plan.samples[0].vibratoDepth = 64;
  plan.samples[0].vibratoRate = 255;
  plan.samples[0].vibratoWaveform = 3;
  std::srand(11);
  ItSong song(plan);
  // With rate 255 the sweep passes 64 x 256 = 16384 on tick 65 (65 x 255 = 16575), so 70 ticks are
  // enough.
  song.Run(70);  // until the full depth
  std::set<unsigned> frequencies;
  bool above = false, below = false;
  for (int t = 0; t < 60; t++) {
    song.Run(1);
    const unsigned f = song.driver.voices[0].frequency;
    frequencies.insert(f);
    above |= f > 8363;
    below |= f < 8363;
  }
  // The wave value runs from -64 to 63, so at depth 64 the shift is -16..15. That allows 32
  // frequencies, of which 60 draws must hit more than 25.
  EXPECT_GT(frequencies.size(), 25u);
  EXPECT_TRUE(above && below);
}

}  // namespace
