#include "front/song_seek.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/load_song.h"
#include "front/song_duration.h"
#include "input/qinput_memory.h"
#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"
#include "module/qmodule.h"
#include "tests/support/mod_builder.h"

namespace {

// Three positions of notes at speed 3, a tempo change in the second
// and a pattern loop in the third, so that time and rows do not go evenly.
std::vector<uint8_t> SeekSong3Positions() {
  ModSampleHeader blip;
  blip.lengthWords = 64;
  blip.loopLengthWords = 64;  // sounds until the channel's next note
  ModBuilder mod;
  mod.Sample(1, blip).SongLength(3).Order(0, 0).Order(1, 1).Order(2, 2);
  mod.Cell(0, 0, 0, 0, 0, 0xF, 3);
  for (int pattern = 0; pattern < 3; ++pattern)
    for (int row = 0; row < 64; row += 4) mod.Cell(pattern, row, 1, 1, 25);
  mod.Cell(1, 10, 0, 0, 0, 0xF, 0x60);  // tempo 96
  mod.Cell(2, 16, 0, 0, 0, 0xE, 0x60);
  mod.Cell(2, 31, 0, 0, 0, 0xE, 0x62);  // rows 16..31 three times
  return mod.Build();
}

struct Place {
  uint64_t frames;  // before the tick
  int position;
  int row;
};

class SongSeek : public ::testing::Test {
 protected:
  SongSeek() : bytes_(SeekSong3Positions()), input_(bytes_.data(), bytes_.size()) {}
  void SetUp() override {
    driver.modeFlags = MODE_16BIT | MODE_STEREO;
    driver.mixingRate = 22050;
    driver.voiceCount = 32;
    driver.Init();
    loaded_ = LoadSongInto(driver, input_);
    ASSERT_TRUE(loaded_.song);
    driver.PlayStart();
  }
  void TearDown() override {
    if (loaded_.song) loaded_.song->Stop();
    driver.PlayStop();
    loaded_.song.reset();
    driver.Exit();
  }
  QMODULE& song() { return *loaded_.song; }

  // The places of every tick of a mixed play, for `seconds` of it.
  std::vector<Place> MixedPlay(double seconds) {
    song().Start();
    std::vector<Place> places;
    uint64_t frames = 0;
    while (frames < seconds * driver.mixingRate && !song().IsFinished()) {
      driver.FillFrames(nullptr, 1);  // runs the tick
      if (song().IsFinished()) break;
      places.push_back({frames, song().GetPosition(), song().GetRow()});
      const uint32_t rest = driver.TickRemaining();
      driver.FillFrames(nullptr, rest);
      frames += rest + 1;
    }
    endFrames = frames;
    song().Stop();
    return places;
  }

  QDRIVER_MIXER driver;
  uint64_t endFrames = 0;  // of the last MixedPlay

 private:
  std::vector<uint8_t> bytes_;
  QINPUT_MEMORY input_;
  LoadedSong loaded_;
};

// The seek lands on the first tick boundary at or past the target, where a
// mixed play would be, pattern loop, tempo and song end included.
TEST_F(SongSeek, LandsWhereAMixedPlayIs) {
  song().SetLoop(0);
  const std::vector<Place> play = MixedPlay(100);
  const uint64_t end = endFrames;
  ASSERT_EQ(play.back().position, 2);
  for (uint64_t target : {uint64_t{0}, uint64_t{1}, uint64_t{20000}, uint64_t{123457},
                          uint64_t{300000}, end / 2, play.back().frames}) {
    const uint64_t landed = SeekSong(song(), driver, target);
    size_t next = 0;
    while (next < play.size() && play[next].frames < target) ++next;
    ASSERT_LT(next, play.size()) << target;
    EXPECT_EQ(landed, play[next].frames) << target;
    // The next tick run is the one a mixed play would run there.
    driver.FillFrames(nullptr, 1);
    EXPECT_EQ(song().GetPosition(), play[next].position) << target;
    EXPECT_EQ(song().GetRow(), play[next].row) << target;
  }
  // Past the end the song has ended, there.
  EXPECT_EQ(SeekSong(song(), driver, end + 100000), end);
  EXPECT_TRUE(song().IsFinished());
}

// A looping song goes round: far past its end the seek is where a long
// mixed play is.
TEST_F(SongSeek, ALoopingSongGoesRound) {
  const std::vector<Place> play = MixedPlay(150);
  const uint64_t target = play[play.size() - 10].frames - 5;
  const uint64_t landed = SeekSong(song(), driver, target);
  EXPECT_EQ(landed, play[play.size() - 10].frames);
  driver.FillFrames(nullptr, 1);
  EXPECT_EQ(song().GetRow(), play[play.size() - 10].row);
  EXPECT_FALSE(song().IsFinished());
}

// Nothing sounds at once after a seek; the next note does.
TEST_F(SongSeek, OnlyNotesAfterTheTargetSound) {
  song().Start();
  driver.FillFrames(nullptr, driver.mixingRate);  // a second into the song
  SeekSong(song(), driver, driver.mixingRate * 3 + 100);
  for (int voice = 0; voice < driver.voiceCount; ++voice)
    EXPECT_FALSE(driver.IsVoiceActive(voice)) << voice;
  // Notes every fourth row at speed 3.
  bool sounded = false;
  for (int tick = 0; tick < 12 && !sounded; ++tick) {
    driver.FillFrames(nullptr, driver.TickLength());
    for (int voice = 0; voice < driver.voiceCount; ++voice)
      sounded = sounded || driver.IsVoiceActive(voice);
  }
  EXPECT_TRUE(sounded);
}

TEST_F(SongSeek, FramesToAPositionAreWhereThePlayFirstReachesIt) {
  song().SetLoop(0);
  const std::vector<Place> play = MixedPlay(100);
  for (int position : {0, 1, 2}) {
    size_t first = 0;
    while (play[first].position != position) ++first;
    EXPECT_EQ(FramesToPosition(song(), driver, position), static_cast<int64_t>(play[first].frames))
        << position;
  }
  EXPECT_EQ(FramesToPosition(song(), driver, 3), -1);
}

}  // namespace
