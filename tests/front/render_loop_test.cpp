#include "front/render_loop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "device/qdriver_wav.h"
#include "front/frame_limit.h"
#include "front/options.h"
#include "mixer/flags.h"
#include "module/qmodule.h"

namespace {

// Counts its ticks, doubles the tempo on the second, and reports finished
// after a given number of ticks (never when 0).
class TickCountingModule : public QMODULE {
 public:
  TickCountingModule(QDRIVER* driver, int finishAfter)
      : QMODULE(driver, nullptr), finishAfter_(finishAfter) {}
  void Tick() override {
    if (++ticks == 2) driver_->SetTempo(250);
  }
  int IsFinished() override { return finishAfter_ > 0 && ticks >= finishAfter_; }
  int ticks = 0;

 private:
  int finishAfter_;
};

QMODULE* playing = nullptr;
void TickPlaying() { playing->Tick(); }

class RenderLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.modeFlags = MODE_16BIT | MODE_STEREO;
    driver.mixingRate = 8000;  // 160 frames a tick at tempo 125, 80 at 250
    driver.voiceCount = 1;
    driver.tickHook = TickPlaying;
    driver.Init();
    driver.PlayStart();
    driver.SetTempo(125);
  }
  void TearDown() override {
    driver.Exit();
    std::remove(path.c_str());
  }

  std::string path = ::testing::TempDir() + "render_loop_test.wav";
  QDRIVER_WAV driver{path.c_str()};
};

TEST_F(RenderLoopTest, EndsAtTheTickBoundaryAfterTheSongFinishes) {
  TickCountingModule song(&driver, 3);
  playing = &song;
  EXPECT_EQ(RenderSong(song, driver, 1000000), 160u + 80 + 80);
  EXPECT_EQ(song.ticks, 3);
  EXPECT_EQ(driver.FramesWritten(), 320u);
}

TEST_F(RenderLoopTest, PlaysAtLeastOneTick) {
  QMODULE song(&driver, nullptr);  // reports finished from the start
  playing = &song;
  EXPECT_EQ(RenderSong(song, driver, 1000000), 160u);
}

TEST_F(RenderLoopTest, StopsAtTheFrameLimit) {
  TickCountingModule song(&driver, 0);
  playing = &song;
  EXPECT_EQ(RenderSong(song, driver, 1001), 1001u);
  EXPECT_EQ(driver.FramesWritten(), 1001u);
  EXPECT_EQ(song.ticks, 12);  // 160 + 80 * 10 frames, then one more tick begun
  EXPECT_EQ(RenderSong(song, driver, 0), 0u);
}

TEST(OutputFrameLimit, TimeOptionAndRenderingCap) {
  Settings device;
  EXPECT_EQ(OutputFrameLimit(device, 44100), kNoFrameLimit);
  device.seconds = 2.5;
  EXPECT_EQ(OutputFrameLimit(device, 44100), 110250u);
  Settings render;
  render.output = "out.wav";
  EXPECT_EQ(OutputFrameLimit(render, 200), 600u * 200);
  render.seconds = 0.1;
  EXPECT_EQ(OutputFrameLimit(render, 44100), 4410u);
  render.seconds = 0;
  EXPECT_EQ(OutputFrameLimit(render, 44100), 0u);
  render.seconds = 1e300;
  EXPECT_EQ(OutputFrameLimit(render, 88200), 1ull << 62);
}

}  // namespace
