// The effect rules more than one engine shares.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "module/effect_memory.h"
#include "module/row_repeats.h"
#include "module/volume_slide.h"
#include "module/waveforms.h"

namespace {

TEST(VolumeSlide, FineSlidesOnTheFirstTickSlidesOnTheOthers) {
  const struct {
    int value, parameter, maximum, tick, expected;
  } cases[] = {
      {32, 0x3F, 64, 0, 35},  {32, 0x3F, 64, 1, 32},  // xF: fine up, once
      {32, 0xF3, 64, 0, 29},  {32, 0xF3, 64, 2, 32},  // Fy: fine down, once
      {32, 0xFF, 64, 0, 17},                          // FF: fine down by 15
      {32, 0x30, 64, 0, 32},  {32, 0x30, 64, 1, 35},  // x0: up on later ticks
      {32, 0x03, 64, 0, 32},  {32, 0x03, 64, 5, 29},  // 0y: down on later ticks
      {32, 0xF0, 64, 0, 32},  {32, 0x0F, 64, 0, 32},  // nothing to fine-slide by
      {32, 0x35, 64, 1, 32},                          // both digits: no slide
      {62, 0x40, 64, 1, 64},  {2, 0x04, 64, 1, 0},    // held in range
      {120, 0x0F, 128, 1, 105}, {126, 0xF0, 128, 1, 128},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VolumeSlide(c.value, c.parameter, c.maximum, c.tick), c.expected)
        << std::hex << c.parameter << " on tick " << c.tick;
}

TEST(EffectMemory, ZeroGoesOnWithTheLastParameter) {
  uint8_t memory = 0;
  EXPECT_EQ(Remember(memory, 0), 0);
  EXPECT_EQ(Remember(memory, 0x12), 0x12);
  EXPECT_EQ(Remember(memory, 0), 0x12);
  RememberOnFirstTick(1, memory, 0x34);
  EXPECT_EQ(memory, 0x12) << "later ticks keep the row's memory";
  RememberOnFirstTick(0, memory, 0x34);
  EXPECT_EQ(memory, 0x34);
}

// Rows as a pattern plays them: each row start steps on and asks the
// repeats; the loop and delay act on the row they are on.
TEST(RowRepeats, LoopsAndDelaysAsTheRowsPlay) {
  ROW_REPEATS repeats;
  int row = 2;
  repeats.Loop(row, 2);  // no start mark: back to the row before row 1
  EXPECT_EQ(row, 0);
  EXPECT_EQ(repeats.loopCount, 2);
  row = repeats.HoldRow(row + 1);
  EXPECT_EQ(row, 1);
  row = 2;
  repeats.Loop(row, 2);
  EXPECT_EQ(row, 0);
  row = 2;
  repeats.Loop(row, 2);  // the loop is done: play on
  EXPECT_EQ(row, 2);
  EXPECT_EQ(repeats.loopCount, 0);

  row = 5;
  repeats.Loop(row, 0);  // a start mark on row 5
  row = 7;
  repeats.Loop(row, 1);
  EXPECT_EQ(repeats.HoldRow(row + 1), 5);

  repeats.Delay(2);  // row 9 plays three times
  std::vector<int> rows;
  row = 9;
  for (int i = 0; i < 3; i++) {
    row = repeats.HoldRow(row + 1);
    rows.push_back(row);
    EXPECT_EQ(repeats.Delaying(), i < 2) << i;
    if (repeats.Delaying()) repeats.Delay(5);  // not taken on a repeat
  }
  EXPECT_EQ(rows, (std::vector<int>{9, 9, 10}));
  EXPECT_EQ(repeats.HoldRow(11), 11);
}

TEST(VibratoWaveValue, SineRampAndSquareOverAPeriod) {
  const struct {
    int waveform, position, expected;
  } cases[] = {
      {0, 0, 0},   {0, 16, 255}, {0, 8, 180},  {0, 40, 180},  // half a sine, twice
      {1, 0, 0},   {1, 31, 248}, {1, 32, 255}, {1, 63, 7},    // the ramp turns at 32
      {2, 5, 255}, {2, 45, 255}, {3, 5, 255},  {4, 16, 255},  // square; 3 and 4 as 2 and 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(VibratoWaveValue(c.waveform, c.position), c.expected)
        << c.waveform << " at " << c.position;
}

}  // namespace
