#include "front/render_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "device/qdriver_wav.h"
#include "front/frame_limit.h"
#include "front/options.h"
#include "input/qinput_memory.h"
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

// Starts a looped ramp on its first tick, so every frame of the render
// differs from its neighbours.
class RampModule : public TickCountingModule {
 public:
  RampModule(QDRIVER* driver, int finishAfter) : TickCountingModule(driver, finishAfter) {
    int8_t ramp[64];
    for (int i = 0; i < 64; i++) ramp[i] = static_cast<int8_t>(i * 4 - 128);
    QINPUT_MEMORY in(ramp, sizeof ramp);
    sample_ = driver->SampleLoad(&in, 64, 0, 64, SF_SIGNED | SF_LOOP);
    voice_ = driver->AllocateVoice();
  }
  ~RampModule() override { driver_->SampleUnload(sample_); }
  void Tick() override {
    TickCountingModule::Tick();
    if (ticks != 1) return;
    driver_->SetVoiceVolume(voice_, 255);
    driver_->SetVoicePanning(voice_, 64);
    driver_->SetVoiceFrequency(voice_, 3000);
    driver_->StartVoice(voice_, sample_, 0, 64, 0, 64, 0, 0, SF_LOOP);
  }

 private:
  int sample_;
  int voice_;
};

// Plays a long looped noise at a step that 18.14 fixed point cannot hold,
// so the positions inside a run drift from the exact ones and any cut in a
// run shows in the interpolated output.
class NoiseModule : public QMODULE {
 public:
  explicit NoiseModule(QDRIVER* driver) : QMODULE(driver, nullptr) {
    int8_t noise[kLength];
    uint32_t state = 1;
    for (int8_t& value : noise) {
      state = state * 1103515245u + 12345u;
      value = static_cast<int8_t>(state >> 24);
    }
    QINPUT_MEMORY in(noise, sizeof noise);
    sample_ = driver->SampleLoad(&in, kLength, 0, kLength, SF_SIGNED | SF_LOOP);
    voice_ = driver->AllocateVoice();
  }
  ~NoiseModule() override { driver_->SampleUnload(sample_); }
  void Tick() override {
    if (started_) return;
    started_ = true;
    driver_->SetVoiceVolume(voice_, 255);
    driver_->SetVoicePanning(voice_, 64);
    driver_->SetVoiceFrequency(voice_, 8123);
    driver_->StartVoice(voice_, sample_, 0, kLength, 0, kLength, 0, 0, SF_LOOP);
  }
  int IsFinished() override { return 0; }

 private:
  static constexpr int kLength = 16384;
  bool started_ = false;
  int sample_;
  int voice_;
};

// One voice at 8000 Hz: 160 frames a tick at tempo 125, 80 at 250.
void StartMixer(QDRIVER_MIXER& mixer, uint16_t modeFlags) {
  mixer.modeFlags = modeFlags;
  mixer.mixingRate = 8000;
  mixer.voiceCount = 1;
  mixer.Init();
  mixer.PlayStart();
  mixer.SetTempo(125);
}

std::string Contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class RenderLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { StartMixer(driver, MODE_16BIT | MODE_STEREO); }
  void TearDown() override {
    driver.Exit();
    std::remove(path.c_str());
  }

  // One file per run: test processes run side by side.
  std::string path = ::testing::TempDir() + "render_loop_" + std::to_string(getpid()) + ".wav";
  QDRIVER_WAV driver{path.c_str()};
};

// The tick in which the song finishes plays nothing of it and is dropped.
TEST_F(RenderLoopTest, EndsWhereTheSongFinishes) {
  TickCountingModule song(&driver, 3);
  HookTicks(driver, song);
  EXPECT_EQ(RenderSong(song, driver, 1000000), 160u + 80);
  EXPECT_EQ(song.ticks, 3);
  EXPECT_EQ(driver.FramesWritten(), 240u);
}

TEST_F(RenderLoopTest, ASongFinishedFromTheStartRendersNothing) {
  QMODULE finished(&driver, nullptr);  // reports finished from the start
  HookTicks(driver, finished);
  EXPECT_EQ(RenderSong(finished, driver, 1000000), 0u);
}

// Each tick is begun before any of its frames is mixed, and its frames
// still come in their places: the render equals one straight run of the
// mixer.
TEST_F(RenderLoopTest, TicksBegunAheadKeepTheirFramesInPlace) {
  {
    RampModule song(&driver, 6);
    HookTicks(driver, song);
    EXPECT_EQ(RenderSong(song, driver, 1000000), 160u + 4 * 80);
  }
  driver.Exit();  // completes the file; TearDown's second Exit does nothing

  std::string straightPath = path + ".straight.wav";
  QDRIVER_WAV straight(straightPath.c_str());
  StartMixer(straight, driver.modeFlags);
  {
    RampModule again(&straight, 0);
    HookTicks(straight, again);
    straight.Render(160 + 4 * 80);
  }
  straight.Exit();

  std::string rendered = Contents(path);
  EXPECT_EQ(rendered.size(), 44u + 480 * 4);
  EXPECT_NE(rendered.find_first_not_of('\0', 44), std::string::npos) << "only silence";
  EXPECT_TRUE(rendered == Contents(straightPath));
  std::remove(straightPath.c_str());
}

// Frames are collected into large writes, but where a collection fills up
// must not cut the mixer's runs, which would move the voices' positions:
// the render equals the mixer fed each tick's first frame by itself and
// then the rest of the tick, also where a tick is longer than what the
// render mixes at a time (tempo 1: 20000 frames).
TEST_F(RenderLoopTest, CollectingFramesDoesNotCutTheMixersRuns) {
  constexpr uint64_t kFrames = 40000;  // more than two collections
  for (const int tempo : {125, 1}) {
    SCOPED_TRACE(testing::Message() << "tempo " << tempo);
    const std::string file = path + "." + std::to_string(tempo);
    QDRIVER_WAV render(file.c_str());
    StartMixer(render, MODE_16BIT | MODE_STEREO | MODE_INTERPOLATE);
    render.SetTempo(tempo);
    {
      NoiseModule song(&render);
      HookTicks(render, song);
      EXPECT_EQ(RenderSong(song, render, kFrames), kFrames);
    }
    render.Exit();

    QDRIVER_MIXER mixer;
    StartMixer(mixer, render.modeFlags);
    mixer.SetTempo(tempo);
    std::string want(44 + 4 * kFrames, '\0');
    {
      NoiseModule again(&mixer);
      HookTicks(mixer, again);
      for (uint64_t done = 0; done < kFrames;) {
        uint64_t n = mixer.TickRemaining() == 0 ? 1 : mixer.TickRemaining();
        if (n > kFrames - done) n = kFrames - done;
        mixer.FillFrames(&want[44 + 4 * done], static_cast<uint32_t>(n));
        done += n;
      }
    }
    mixer.Exit();

    const std::string rendered = Contents(file);
    std::remove(file.c_str());
    ASSERT_EQ(rendered.size(), want.size());
    EXPECT_TRUE(rendered.compare(44, std::string::npos, want, 44) == 0);
  }
}

TEST_F(RenderLoopTest, StopsAtTheFrameLimit) {
  TickCountingModule song(&driver, 0);
  HookTicks(driver, song);
  EXPECT_EQ(RenderSong(song, driver, 1001), 1001u);
  EXPECT_EQ(driver.FramesWritten(), 1001u);
  EXPECT_EQ(song.ticks, 12);  // 160 + 80 * 10 frames, then one more tick begun
  EXPECT_EQ(RenderSong(song, driver, 0), 0u);
}

// A render that stops before the song's end says where and why, unless
// --time asked for it: at the 600-second cap, or where the output is full.
// Here a WAV file holds 1000 frames (0.125 seconds).
TEST_F(RenderLoopTest, SaysWhyItStoppedEarly) {
  const std::string full =
      "Rendering stopped at 0.125 seconds: a WAV file holds at most 4 GiB; -o NAME.flac renders "
      "longer\n";
  const std::string cap =
      "Rendering stopped at the 600-second limit; --time=SECONDS renders longer\n";
  struct Case {
    uint64_t frameLimit;
    bool timeGiven;
    int finishAfter;  // ticks; 0: never
    uint64_t frames;
    std::string note;
  };
  const Case cases[] = {
      {1000000, true, 0, 1000, full}, {1000000, false, 0, 1000, full},
      {1000, true, 0, 1000, ""},  // --time ends it at the file's end
      {999, false, 0, 999, cap},      {999, true, 0, 999, ""},
      {1000000, true, 3, 240, ""},  // the song ends first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.frameLimit << (c.timeGiven ? " --time" : "") << " " << c.finishAfter);
    QDRIVER_WAV small(path.c_str(), false, 4000);
    StartMixer(small, MODE_16BIT | MODE_STEREO);
    {
      TickCountingModule song(&small, c.finishAfter);
      HookTicks(small, song);
      EXPECT_EQ(RenderSong(song, small, c.frameLimit), c.frames);
      EXPECT_EQ(RenderStopNote(song, small, c.frameLimit, c.timeGiven), c.note);
    }
    small.Exit();
    EXPECT_EQ(Contents(path).size(), 44 + 4 * c.frames);
  }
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
