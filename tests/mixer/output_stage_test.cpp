// The output stage: tick timing independent of request sizes, chunking,
// byte counts, measure mode and the Update block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mixer/flags.h"
#include "tests/mixer/mixer_fixture.h"

namespace {

using mixer_fixture::Dc;
using mixer_fixture::kRate;
using mixer_fixture::Load16;
using mixer_fixture::MakeMixer;
using mixer_fixture::Play;
using mixer_fixture::Ramp;
using mixer_fixture::Render16;
using mixer_fixture::MixerConfig;
using mixer_fixture::TestMixer;
using mixer_fixture::VoiceStart;

// Loads 1000 equal samples and loops over the whole of them, so the output shows the gain alone,
// wherever the voice is reading. The loop is stated twice, to Load16 for the stored sample and in
// the voice start for playing it.
VoiceStart LoopedDc(TestMixer& mixer, int16_t value) {
  VoiceStart s;
  s.sample = Load16(mixer, Dc(1000, value), SF_LOOP, 0, 1000);
  s.length = 1000;
  s.loopEnd = 1000;
  s.flags = SF_16BIT | SF_LOOP;
  return s;
}

TEST(OutputStage, TickLengthFollowsRateAndTempo) {
  struct Case {
    uint32_t rate;
    int tempo;
    uint32_t frames;
  };
  // The expected lengths are rate * 5 / 2 / tempo with the fraction dropped: 8000 at tempo 255
  // gives 78.4, so 78, and 88200 at tempo 32 gives 6890.6, so 6890.
  const Case cases[] = {{44100, 125, 882}, {8000, 255, 78}, {200, 125, 4}, {88200, 32, 6890}};
  for (const Case& c : cases) {
    MixerConfig setup;
    setup.rate = c.rate;
    setup.tempo = c.tempo;
    auto mixer = MakeMixer(setup);
    EXPECT_EQ(mixer->TickLength(), c.frames) << c.rate << "/" << c.tempo;
    // A single frame starts the first tick and uses up one frame of it.
    Render16(*mixer, 1);
    EXPECT_EQ(mixer->TickRemaining(), c.frames - 1) << c.rate << "/" << c.tempo;
  }
}

TEST(OutputStage, TicksStartAtFixedFramesWhateverTheRequests) {
  // Each tick sets the volume to 50 x its number; a DC of 255 at gain 1
  // shows the volume in every frame.
  auto mixer = MakeMixer();
  const VoiceStart s = LoopedDc(*mixer, 255);
  Play(*mixer, 0, s);
  // The first frames are expected at 50, so the tick count must already be 1 when the callback
  // first runs, and the new volume must hold from the tick's own first frame.
  mixer->onTick = [&] { mixer->SetVoiceVolume(0, 50 * (mixer->ticks)); };
  const std::vector<int> out = Render16(*mixer, 2000);
  // Ticks start at frames 0, 882 and 1764. The third ends at 2646, which leaves 646 after 2000
  // frames.
  EXPECT_EQ(mixer->ticks, 3);
  EXPECT_EQ(mixer->TickRemaining(), 646u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(out[i], 50 * (1 + i / 882)) << i;
}

TEST(OutputStage, RequestSizesDoNotChangeTheOutput) {
  // Ping-pong at step 1.5 with interpolation, stereo and a volume change
  // every tick: cut in any pieces, the same bytes come out.
  auto render = [](const std::vector<uint32_t>& pieces) {
    MixerConfig setup;
    setup.mode = MODE_16BIT | MODE_STEREO | MODE_INTERPOLATE;
    auto mixer = MakeMixer(setup);
    VoiceStart s;
    s.sample = Load16(*mixer, Ramp(300), SF_LOOP | SF_BIDI, 20, 250);
    s.length = 300;
    s.loopStart = 20;
    s.loopEnd = 250;
    s.flags = SF_16BIT | SF_LOOP | SF_BIDI;
    s.frequency = kRate * 3 / 2;
    s.panning = 40;
    Play(*mixer, 0, s);
    TestMixer* m = mixer.get();
    // The volumes run 100, 140, 180, 60 and round again, so a tick that slipped by a frame would
    // show in the output.
    m->onTick = [m] { m->SetVoiceVolume(0, 60 + 40 * (m->ticks % 4)); };
    std::vector<int> out;
    for (uint32_t piece : pieces) {
      const std::vector<int> part = Render16(*mixer, piece);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  };
  const std::vector<int> whole = render({6000});
  EXPECT_EQ(render(std::vector<uint32_t>(6000, 1)), whole);
  EXPECT_EQ(render(std::vector<uint32_t>(1000, 6)), whole);
  // Each list adds up to 6000 frames. Here the cuts at 900 and 1800 fall 18 and 36 frames into the
  // ticks that start at 882 and 1764, and the last piece spans several ticks.
  EXPECT_EQ(render({450, 450, 450, 450, 4200}), whole);
}

TEST(OutputStage, LongStereoFillIsMixedInPieces) {
  MixerConfig setup;
  setup.rate = 88200;
  setup.tempo = 32;
  setup.mode = MODE_16BIT | MODE_STEREO;
  auto mixer = MakeMixer(setup);
  VoiceStart s = LoopedDc(*mixer, 255);
  // Equal to the output rate, so the voice moves one sample a frame. The single request below
  // reaches into a third tick of 6890 frames.
  s.frequency = 88200;
  // Panning 0 puts the voice wholly on the left: even entries hold 255 and odd ones 0, so channels
  // swapped or shifted where two pieces meet would show.
  s.panning = 0;
  Play(*mixer, 0, s);
  const std::vector<int> out = Render16(*mixer, 16384);
  ASSERT_EQ(out.size(), 2u * 16384);
  for (size_t i = 0; i < out.size(); i += 2) {
    ASSERT_EQ(out[i], 255) << i;
    ASSERT_EQ(out[i + 1], 0) << i;
  }
}

TEST(OutputStage, EightBitOutputAndClipping) {
  struct Case {
    unsigned amplification;
    int16_t value;
    int want;  // first output byte
  };
  // At amplification 200 an 8-bit mix of one voice is value / 128.
  const Case cases[] = {{200, 0, 128}, {200, 25600, 255}, {200, -25600, 0}, {200, 1280, 138}};
  // Mode 0 is mono with unsigned bytes around 128: 1280 / 128 + 128 = 138, while 25600 gives 328
  // and -25600 gives -72, which must stop at 255 and 0.
  for (const Case& c : cases) {
    MixerConfig setup;
    setup.mode = 0;
    setup.amplification = c.amplification;
    auto mixer = MakeMixer(setup);
    const VoiceStart s = LoopedDc(*mixer, c.value);
    Play(*mixer, 0, s);
    uint8_t out[4];
    mixer->FillFrames(out, 4);
    EXPECT_EQ(out[3], c.want) << c.value;
  }
}

TEST(OutputStage, SixteenBitClipsTheMix) {
  MixerConfig setup;
  setup.voices = 2;
  setup.amplification = 400;
  auto mixer = MakeMixer(setup);
  const VoiceStart s = LoopedDc(*mixer, 30000);
  Play(*mixer, 0, s);
  Play(*mixer, 1, s);
  // Two voices of 30000 add up to more than 16 bits hold at this amplification. The result must
  // stay at 32767 and not wrap to a negative value.
  EXPECT_EQ(Render16(*mixer, 3), std::vector<int>(3, 32767));
}

TEST(OutputStage, MeasureModeRecordsThePeakAndWritesNothing) {
  MixerConfig setup;
  setup.mode = MODE_16BIT | MODE_MEASURE;
  auto mixer = MakeMixer(setup);
  const VoiceStart s = LoopedDc(*mixer, 1000);
  Play(*mixer, 0, s);
  // 1000 mono frames of 16 bits would fill these 2000 bytes, so a write among them breaks the
  // pattern.
  std::vector<uint8_t> out(2000, 0x5A);
  mixer->FillFrames(out.data(), 1000);
  EXPECT_EQ(out, std::vector<uint8_t>(2000, 0x5A));
  EXPECT_EQ(mixer->Peak(), 1000.0f);
  mixer->SetVoiceVolume(0, 100);
  // Update mixes on at the lower volume. The peak is a maximum held until Init, so the quieter
  // stretch must not pull it down.
  mixer->Update();
  EXPECT_EQ(mixer->Peak(), 1000.0f);
  mixer->SampleUnload(s.sample);  // Init forgets slots without freeing them
  mixer->Init();
  EXPECT_EQ(mixer->Peak(), 0.0f);
}

TEST(OutputStage, ByteCountsAndSilence) {
  struct Case {
    unsigned mode;
    uint32_t bytesPerFrame;
    int silence;
    uint32_t updateFrames;
  };
  const Case cases[] = {
      {0, 1, 0x80, 4096},
      {MODE_STEREO, 2, 0x80, 2048},
      {MODE_16BIT, 2, 0x00, 2048},
      {MODE_16BIT | MODE_STEREO, 4, 0x00, 1024},
  };
  for (const Case& c : cases) {
    MixerConfig setup;
    setup.mode = c.mode;
    auto mixer = MakeMixer(setup);
    EXPECT_EQ(mixer->FramesToBytes(10), 10 * c.bytesPerFrame) << c.mode;
    // One byte short of 11 frames still counts as 10, because the division rounds down.
    EXPECT_EQ(mixer->BytesToFrames(11 * c.bytesPerFrame - 1), 10u) << c.mode;
    // 0x11 differs from both silence values, so an untouched byte can be told from a written one.
    std::vector<uint8_t> out(64, 0x11);
    // A partial frame at the end is not produced.
    EXPECT_EQ(mixer->FillBytes(out.data(), static_cast<int>(8 * c.bytesPerFrame - 1)),
              static_cast<int>(7 * c.bytesPerFrame))
        << c.mode;
    EXPECT_EQ(out[7 * c.bytesPerFrame], 0x11) << c.mode;
    EXPECT_EQ(out[0], c.silence) << c.mode;
    EXPECT_EQ(mixer->FillSilence(out.data(), 64), 64);
    EXPECT_EQ(out, std::vector<uint8_t>(64, static_cast<uint8_t>(c.silence))) << c.mode;

    // Update: one 4096-byte block's worth of frames, at 882 frames a tick.
    mixer = MakeMixer(setup);
    mixer->Update();
    // Rounded up, since a tick that has begun counts: 4096 frames start 5 ticks and leave 5 * 882
    // - 4096 = 314 frames of the last.
    const uint32_t ticks = (c.updateFrames + 881) / 882;
    EXPECT_EQ(mixer->ticks, static_cast<int>(ticks)) << c.mode;
    EXPECT_EQ(mixer->TickRemaining(), ticks * 882 - c.updateFrames) << c.mode;
  }
}

TEST(OutputStage, MasterGainFollowsTheVoiceCountAtEachTick) {
  MixerConfig setup;
  setup.voices = 4;
  auto mixer = MakeMixer(setup);
  Render16(*mixer, 1);
  EXPECT_NEAR(mixer->MasterGain(), 0.514f, 0.0005f);
  mixer->onTick = [&] { mixer->voiceCount = 0; };
  // 881 frames of the first tick are left, so 882 more run one frame into the next. A gain of 1
  // there needs the callback to come before the gain is worked out.
  Render16(*mixer, 882);
  EXPECT_EQ(mixer->MasterGain(), 1.0f);
  // A gain voice count overrides the voices in use.
  mixer->onTick = [&] {
    mixer->voiceCount = 256;
    mixer->gainVoices = 4;
  };
  Render16(*mixer, 882);
  EXPECT_NEAR(mixer->MasterGain(), 0.514f, 0.0005f);
}

TEST(OutputStage, TempoZeroStillMakesProgress) {
  auto mixer = MakeMixer();
  const VoiceStart s = LoopedDc(*mixer, 100);
  Play(*mixer, 0, s);
  mixer->SetTempo(0);
  EXPECT_GT(mixer->TickLength(), 0u);
  mixer->onTick = [&] { mixer->SetTempo(0); };
  EXPECT_EQ(Render16(*mixer, 200000), std::vector<int>(200000, 100));
  // Two ticks in 200000 frames mean a tick of 100000 to 199999 frames. Tempo 1 would give 110250.
  EXPECT_EQ(mixer->ticks, 2);
}

TEST(OutputStage, RatesBelowTheRampLengthStillPlay) {
  MixerConfig setup;
  setup.rate = 200;
  setup.mode = MODE_16BIT | MODE_NOCLICK;
  auto mixer = MakeMixer(setup);
  VoiceStart s = LoopedDc(*mixer, 100);
  s.frequency = 1000;
  Play(*mixer, 0, s);
  // A tick is 4 frames at this rate, so 20 frames cover five of them. Even with MODE_NOCLICK the
  // level must be right from the first frame.
  EXPECT_EQ(Render16(*mixer, 20), std::vector<int>(20, 100));
}

}  // namespace
