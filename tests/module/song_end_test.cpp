// Where a song ends with looping off, in every format: where playback comes
// back to a row it has already played with no pattern loop under way, or at
// the format's own end. Songs of two 64-row positions at speed 6; the
// second jumps on its row 8.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/registry.h"
#include "front/song_duration.h"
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
  // Two more positions after the two, which the jump never reaches: a
  // second song (after a separator mark where the format has them).
  bool secondSong = false;
};

std::vector<uint8_t> ModSong(const Plan& plan) {
  ModBuilder mod;
  mod.SongLength(plan.secondSong ? 4 : 2).Order(0, 0).Order(1, 1).Order(2, 2).Order(3, 3);
  if (plan.secondSong) mod.Cell(3, 0, 0, 0, 0);
  mod.Cell(1, 8, 0, 0, 0, 0xB, plan.jumpTo);
  if (plan.patternLoop) mod.Cell(0, 0, 1, 0, 0, 0xE, 0x60).Cell(0, 3, 1, 0, 0, 0xE, 0x62);
  return mod.Build();
}

std::vector<uint8_t> S3mSong(const Plan& plan) {
  S3mSongPlan song;
  song.orders = plan.secondSong ? std::vector<int>{0, 1, 254, 2, 3} : std::vector<int>{0, 1};
  song.patterns.resize(plan.secondSong ? 4 : 2);
  song.patterns[1].cells = {{.row = 8, .channel = 0, .command = 'B', .info = plan.jumpTo}};
  if (plan.patternLoop)
    song.patterns[0].cells = {{.row = 0, .channel = 1, .command = 'S', .info = 0xB0},
                              {.row = 3, .channel = 1, .command = 'S', .info = 0xB2}};
  return BuildS3m(song).bytes;
}

std::vector<uint8_t> XmSong(const Plan& plan) {
  XmSongPlan song;
  song.orders = plan.secondSong ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0, 1};
  song.patterns.resize(plan.secondSong ? 4 : 2);
  song.patterns[1].notes = {
      {.row = 8, .channel = 0, .effect = XmEffect('B'), .parameter = plan.jumpTo}};
  if (plan.patternLoop)
    song.patterns[0].notes = {{.row = 0, .channel = 1, .effect = XmEffect('E'), .parameter = 0x60},
                              {.row = 3, .channel = 1, .effect = XmEffect('E'), .parameter = 0x62}};
  return BuildXm(song).bytes;
}

std::vector<uint8_t> ItSong(const Plan& plan) {
  ItSongPlan song;
  song.orders =
      plan.secondSong ? std::vector<int>{0, 1, 254, 2, 3, 255} : std::vector<int>{0, 1, 255};
  song.patterns.resize(plan.secondSong ? 4 : 2);
  song.patterns[1].cells = {{.row = 8, .channel = 0, .command = 'B', .parameter = plan.jumpTo}};
  if (plan.patternLoop)
    song.patterns[0].cells = {{.row = 0, .channel = 1, .command = 'S', .parameter = 0xB0},
                              {.row = 3, .channel = 1, .command = 'S', .parameter = 0xB2}};
  return BuildIt(song).bytes;
}

struct Format {
  const char* name;
  std::vector<uint8_t> (*build)(const Plan&);
  int secondStart;  // where the second song begins
};

const Format kFormats[] = {
    {"IT", ItSong, 3}, {"XM", XmSong, 2}, {"S3M", S3mSong, 3}, {"MOD", ModSong, 2}};

class SongEnd : public ::testing::TestWithParam<Format> {
 protected:
  // The ticks the song plays with looping off and `repeats` repeats, up to
  // a bound.
  std::unique_ptr<QMODULE> Load(const Plan& plan) {
    bytes_ = GetParam().build(plan);
    QINPUT_MEMORY stream(bytes_.data(), bytes_.size());
    const RegisteredFormat* format = IdentifyFormat(&stream);
    EXPECT_NE(format, nullptr);
    if (!format) return nullptr;
    return std::unique_ptr<QMODULE>(format->format->Create(&driver_, &stream, PlayStyle::kPlayer));
  }

  int TicksPlayed(const Plan& plan, int repeats = 0) {
    std::unique_ptr<QMODULE> song = Load(plan);
    if (!song) return -1;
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

  RecordingDriver driver_;

 private:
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

// The positions the first song never reaches hold another; it plays to the
// end of the order list. 882 frames a tick at 44100 Hz and tempo 125.
TEST_P(SongEnd, PositionsTheSongNeverReachesHoldTheNextSubsong) {
  std::unique_ptr<QMODULE> song = Load({.jumpTo = 0, .secondSong = true});
  ASSERT_TRUE(song);
  driver_.mixingRate = 44100;
  const std::vector<SUBSONG> songs = FindSubsongs(*song, driver_);
  ASSERT_EQ(songs.size(), 2u);
  EXPECT_EQ(songs[0].start, 0);
  EXPECT_EQ(songs[0].frames, int64_t{(64 + 9) * kRow * 882});
  EXPECT_EQ(songs[1].start, GetParam().secondStart);
  EXPECT_EQ(songs[1].frames, int64_t{2 * 64 * kRow * 882});

  // Started there, the song plays that one.
  song->SetStartPosition(GetParam().secondStart);
  EXPECT_EQ(MeasureFrames(*song, driver_), int64_t{2 * 64 * kRow * 882});
  song->SetLoop(0);
  song->Start();
  song->Tick();
  EXPECT_EQ(song->GetPosition(), GetParam().secondStart);

  std::unique_ptr<QMODULE> one = Load({.jumpTo = 0});
  EXPECT_EQ(FindSubsongs(*one, driver_).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, SongEnd, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
