// Where a song ends with looping off, in every format: where playback comes
// back to a row it has already played with no pattern loop under way, or at
// the format's own end. Songs of two 64-row positions at speed 6; the
// second jumps on its row 8.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/registry.h"
#include "input/qinput_memory.h"
#include "module/qmodule.h"
#include "tests/support/it_builder.h"
#include "tests/support/mod_builder.h"
#include "tests/support/recording_driver.h"
#include "tests/support/s3m_builder.h"
#include "tests/support/xm_builder.h"

namespace {

// What a song of the test holds: the position the jump on position 1, row 8
// leads to, and whether position 0 loops its rows 0..3 three times.
struct Plan {
  int jumpTo = 0;
  bool patternLoop = false;
};

std::vector<uint8_t> ModSong(const Plan& plan) {
  ModBuilder mod;
  mod.SongLength(2).Order(0, 0).Order(1, 1);
  mod.Cell(1, 8, 0, 0, 0, 0xB, plan.jumpTo);
  if (plan.patternLoop) mod.Cell(0, 0, 1, 0, 0, 0xE, 0x60).Cell(0, 3, 1, 0, 0, 0xE, 0x62);
  return mod.Build();
}

std::vector<uint8_t> S3mSong(const Plan& plan) {
  S3mSongPlan song;
  song.orders = {0, 1};
  song.patterns = {S3mPatternPlan{}, S3mPatternPlan{}};
  song.patterns[1].cells = {{.row = 8, .channel = 0, .command = 'B', .info = plan.jumpTo}};
  if (plan.patternLoop)
    song.patterns[0].cells = {{.row = 0, .channel = 1, .command = 'S', .info = 0xB0},
                              {.row = 3, .channel = 1, .command = 'S', .info = 0xB2}};
  return BuildS3m(song).bytes;
}

std::vector<uint8_t> XmSong(const Plan& plan) {
  XmSongPlan song;
  song.orders = {0, 1};
  song.patterns = {XmPatternPlan{}, XmPatternPlan{}};
  song.patterns[1].notes = {
      {.row = 8, .channel = 0, .effect = XmEffect('B'), .parameter = plan.jumpTo}};
  if (plan.patternLoop)
    song.patterns[0].notes = {{.row = 0, .channel = 1, .effect = XmEffect('E'), .parameter = 0x60},
                              {.row = 3, .channel = 1, .effect = XmEffect('E'), .parameter = 0x62}};
  return BuildXm(song).bytes;
}

std::vector<uint8_t> ItSong(const Plan& plan) {
  ItSongPlan song;
  song.orders = {0, 1, 255};
  song.patterns = {ItPatternPlan{}, ItPatternPlan{}};
  song.patterns[1].cells = {{.row = 8, .channel = 0, .command = 'B', .parameter = plan.jumpTo}};
  if (plan.patternLoop)
    song.patterns[0].cells = {{.row = 0, .channel = 1, .command = 'S', .parameter = 0xB0},
                              {.row = 3, .channel = 1, .command = 'S', .parameter = 0xB2}};
  return BuildIt(song).bytes;
}

struct Format {
  const char* name;
  std::vector<uint8_t> (*build)(const Plan&);
};

const Format kFormats[] = {
    {"IT", ItSong}, {"XM", XmSong}, {"S3M", S3mSong}, {"MOD", ModSong}};

class SongEnd : public ::testing::TestWithParam<Format> {
 protected:
  // The ticks the song plays with looping off and `repeats` repeats, up to
  // a bound.
  int TicksPlayed(const Plan& plan, int repeats = 0) {
    bytes_ = GetParam().build(plan);
    QINPUT_MEMORY stream(bytes_.data(), bytes_.size());
    const RegisteredFormat* format = IdentifyFormat(&stream);
    EXPECT_NE(format, nullptr);
    if (!format) return -1;
    std::unique_ptr<QMODULE> song(format->format->Create(&driver_, &stream));
    song->SetLoop(0);
    song->SetRepeats(repeats);
    song->Start();
    int ticks = 0;
    for (; ticks < 100000; ticks++) {
      song->Tick();
      if (song->IsFinished()) break;
    }
    return ticks;
  }

 private:
  RecordingDriver driver_;
  std::vector<uint8_t> bytes_;
};

constexpr int kRow = 6;  // ticks

TEST_P(SongEnd, AJumpBackEndsTheSongWhereItWouldRepeat) {
  // Position 0's 64 rows, position 1's rows 0..8, then row 0 again.
  EXPECT_EQ(TicksPlayed({.jumpTo = 0}), (64 + 9) * kRow);
  EXPECT_EQ(TicksPlayed({.jumpTo = 1}), (64 + 9) * kRow) << "a jump to its own position";
}

TEST_P(SongEnd, AJumpPastTheEndEndsTheSongThere) {
  EXPECT_EQ(TicksPlayed({.jumpTo = 9}), (64 + 9) * kRow);
}

TEST_P(SongEnd, APatternLoopRevisitsRowsWithoutEndingTheSong) {
  EXPECT_EQ(TicksPlayed({.jumpTo = 0, .patternLoop = true}), (3 * 4 + 60 + 9) * kRow);
}

TEST_P(SongEnd, RepeatsGoOnWhereTheJumpLeads) {
  EXPECT_EQ(TicksPlayed({.jumpTo = 0}, 1), 2 * (64 + 9) * kRow);
  EXPECT_EQ(TicksPlayed({.jumpTo = 0}, 2), 3 * (64 + 9) * kRow);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, SongEnd, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
