#include "front/song_duration.h"

#include <gtest/gtest.h>

#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"
#include "module/qmodule.h"

namespace {

// Plays 20 ms ticks (tempo 125) and finishes after a set number, or never.
class TimedSong : public QMODULE {
 public:
  TimedSong(QDRIVER* driver, int ticksToFinish) : QMODULE(driver, nullptr), ticks_(ticksToFinish) {}
  void Start() override {
    played_ = 0;
    milliseconds_ = 0;
    driver_->SetTempo(125);
    ++starts;
  }
  void Tick() override {
    if (IsFinished()) return;
    ++played_;
    milliseconds_ += 20;
    if (!GetSilent()) ++audibleTicks;
  }
  // A looping song never finishes, so a measurement gets an end only with looping off. Zero ticks
  // means no end at all.
  int IsFinished() override { return ticks_ > 0 && played_ >= ticks_ && !GetLoop(); }
  // Whole tenths, rounded down: 3 ticks are 60 ms and give 0, while 500 ticks are 10000 ms and
  // give 100.
  int GetPlayTime() override { return milliseconds_ / 100; }
  int starts = 0;
  int audibleTicks = 0;

 private:
  int ticks_;
  int played_ = 0;
  int milliseconds_ = 0;
};

TEST(SongDuration, RunsTheSongSilentlyOnceAndPutsEverythingBack) {
  struct Case {
    int ticks;
    int tenths;
  };
  // 20 ms a tick, and the tick that finishes the song plays nothing, as in a
  // render; a song that never ends is not known.
  for (Case c : {Case{500, 99}, Case{501, 100}, Case{3, 0}, Case{0, -1}}) {
    QDRIVER_MIXER driver;
    driver.modeFlags = MODE_16BIT | MODE_STEREO;
    driver.mixingRate = 8000;
    driver.voiceCount = 4;
    driver.Init();
    TimedSong song(&driver, c.ticks);
    HookTicks(driver, song);
    EXPECT_EQ(MeasureDuration(song, driver), c.tenths) << c.ticks;
    EXPECT_EQ(song.audibleTicks, 0);
    EXPECT_EQ(song.starts, 1);
    EXPECT_EQ(song.GetLoop(), 1);
    EXPECT_EQ(song.GetSilent(), 0);
    EXPECT_EQ(driver.modeFlags, MODE_16BIT | MODE_STEREO);
    driver.Exit();
  }
}

}  // namespace
