// Voice mixing frame by frame: ends, loops, key states, interpolation,
// gains, ramps, fade-outs and the filter, on small samples built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "mixer/flags.h"
#include "tests/mixer/mixer_fixture.h"

namespace {

using mixer_fixture::Dc;
using mixer_fixture::kRate;
using mixer_fixture::Load16;
using mixer_fixture::Load8;
using mixer_fixture::MakeMixer;
using mixer_fixture::Play;
using mixer_fixture::Ramp;
using mixer_fixture::Render16;
using mixer_fixture::MixerConfig;
using mixer_fixture::SlotValue;
using mixer_fixture::TestMixer;
using mixer_fixture::VoiceStart;

// The values the voice should have read at these slot indices.
std::vector<int> ValuesAt(const TestMixer& mixer, int sample, const std::vector<int>& indices) {
  std::vector<int> values;
  for (int index : indices) {
    // A negative index stands for a frame after the voice has stopped, which must come out as 0.
    // Other indices read the slot itself, so guard frames written at load time are part of the
    // expected values.
    values.push_back(index < 0 ? 0 : SlotValue(mixer, sample, static_cast<uint32_t>(index)));
  }
  return values;
}

// The end position is inclusive: with length 10 the voice reads positions 0 to 10, eleven frames,
// and stops when it steps to 11. The remaining two of the 13 frames are silence.
TEST(VoiceMixing, UnloopedVoicePlaysItsLastPositionThenStops) {
  // The slot is longer than the voice, so the frame at position 10 shows.
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, Ramp(20));
  s.length = 10;
  Play(*mixer, 0, s);
  EXPECT_EQ(Render16(*mixer, 13),
            ValuesAt(*mixer, s.sample, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1}));
  EXPECT_EQ(mixer->IsVoiceActive(0), 0);
}

TEST(VoiceMixing, LoopsFollowTheirPoints) {
  // The loop is 10..50 in all cases. A forward loop takes its length off a position past the end,
  // so 51 becomes 51 - 40 = 11. A plain ping-pong loop mirrors about the end: 50.5 becomes 2 * 50
  // - 50.5 = 49.5. The tracker's kind mirrors half a frame earlier: 50.5 becomes 99 - 50.5 = 48.5.
  // Without interpolation the fraction is dropped, so 47.5 reads slot 47.
  struct Case {
    const char* name;
    unsigned flags, start, frequency;
    std::vector<int> indices;  // slot index read by each frame
  };
  const Case cases[] = {
      // Position 50 is played (the guard holds sample 10), then 11.
      {"forward", SF_LOOP, 45, kRate, {45, 46, 47, 48, 49, 50, 11, 12}},
      // 46, 47.5, 49, then 50.5 turns to 49.5 and the step to -1.5.
      {"ping-pong 1.5", SF_LOOP | SF_BIDI, 46, kRate * 3 / 2, {46, 47, 49, 49, 48, 46}},
      // Both turning points are played once each.
      {"ping-pong start", SF_LOOP | SF_BIDI, 47, kRate, {47, 48, 49, 50, 49, 48}},
      // The tracker's turn mirrors about 49.5: the last frame twice, the
      // first once.
      {"tracker's ping-pong",
       SF_LOOP | SF_BIDI | SF_TRACKER_PING_PONG,
       47,
       kRate,
       {47, 48, 49, 49, 48, 47}},
      // 46, 47.5, 49, then 50.5 turns to 48.5.
      {"tracker's ping-pong 1.5",
       SF_LOOP | SF_BIDI | SF_TRACKER_PING_PONG,
       46,
       kRate * 3 / 2,
       {46, 47, 49, 48, 47, 45}},
  };
  for (const Case& c : cases) {
    auto mixer = MakeMixer();
    VoiceStart s;
    // The loop goes to the load as well as to the voice. The load settles what the slot holds
    // around the loop end, while the voice's own points settle where playback turns, so both must
    // agree.
    s.sample = Load16(*mixer, Ramp(100), c.flags, 10, 50);
    s.length = 100;
    s.start = c.start;
    s.loopStart = 10;
    s.loopEnd = 50;
    s.flags = c.flags | SF_16BIT;
    s.frequency = c.frequency;
    Play(*mixer, 0, s);
    EXPECT_EQ(Render16(*mixer, static_cast<uint32_t>(c.indices.size())),
              ValuesAt(*mixer, s.sample, c.indices))
        << c.name;
  }
}

// A loop of 10..13 has a full cycle of 2 * 3 = 6 frames, so 11 frames pass the upper turn twice
// and the lower turn once. The second half looks at the position and step behind such a turn.
TEST(VoiceMixing, PingPongTurnsAtBothEnds) {
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, Ramp(30), SF_LOOP | SF_BIDI, 10, 13);
  s.length = 30;
  s.start = 10;
  s.loopStart = 10;
  s.loopEnd = 13;
  s.flags = SF_16BIT | SF_LOOP | SF_BIDI;
  Play(*mixer, 0, s);
  EXPECT_EQ(Render16(*mixer, 11),
            ValuesAt(*mixer, s.sample, {10, 11, 12, 13, 12, 11, 10, 11, 12, 13, 12}));

  // The start settings are reused: loopStart and the flags carry over, but the sample handle must
  // be replaced because it belongs to the new mixer.
  mixer = MakeMixer();
  s.sample = Load16(*mixer, Ramp(100), SF_LOOP | SF_BIDI, 10, 50);
  s.length = 100;
  s.start = 46;
  s.loopEnd = 50;
  s.frequency = kRate * 3 / 2;
  Play(*mixer, 0, s);
  Render16(*mixer, 3);
  // The turn is made when the next frame is mixed, not when the step crosses the end. Between
  // renders a position may therefore lie up to one step outside the loop.
  EXPECT_EQ(mixer->Voice(0).position, 50.5);
  Render16(*mixer, 1);
  // The fourth frame first mirrors 50.5 to 49.5, reads there, then steps back by 1.5 to 48. Going
  // backwards is held both in the sign of the step and in the backwards flag, and the two must
  // change together.
  EXPECT_EQ(mixer->Voice(0).position, 49.5 - 1.5);
  EXPECT_EQ(mixer->Voice(0).step, -1.5);
  EXPECT_EQ(mixer->Voice(0).backwards, 1);
}

// While the key is held, the sustain loop 10..20 wins over the normal loop 30..40. Key off changes
// the loop without moving the voice, which plays through the gap until it reaches the new loop.
TEST(VoiceMixing, KeyOffLeavesTheSustainLoopForTheNormalLoop) {
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, Ramp(100), SF_LOOP, 30, 40);
  s.length = 100;
  s.loopStart = 30;
  s.loopEnd = 40;
  s.sustainStart = 10;
  s.sustainEnd = 20;
  s.flags = SF_16BIT | SF_LOOP | SF_SUSTAIN;
  Play(*mixer, 0, s);
  std::vector<int> want;
  for (int i = 0; i <= 20; ++i) want.push_back(i);
  // Frames 0 to 20 are 21 reads; the step to 21 wraps by 10 to 11, and four more reads make up the
  // 25 frames. The next position is then 15.
  for (int i = 11; i <= 14; ++i) want.push_back(i);
  EXPECT_EQ(Render16(*mixer, 25), ValuesAt(*mixer, s.sample, want));
  mixer->KeyOffVoice(0);
  want.clear();
  // The voice goes on at 15 and reads up to 40 in 26 frames. The step to 41 wraps to 31, which
  // proves that the normal loop has taken over.
  for (int i = 15; i <= 40; ++i) want.push_back(i);
  want.push_back(31);
  EXPECT_EQ(Render16(*mixer, 27), ValuesAt(*mixer, s.sample, want));
}

TEST(VoiceMixing, KeyOffBetweenTicksTurnsABackwardVoiceAtOnce) {
  // Leaving a ping-pong sustain loop while moving backwards: the voice goes
  // forward from where it is, without waiting for the next tick's step.
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, Ramp(100), SF_LOOP, 30, 40);
  s.length = 100;
  s.start = 15;
  s.loopStart = 30;
  s.loopEnd = 40;
  s.sustainStart = 10;
  s.sustainEnd = 20;
  s.flags = SF_16BIT | SF_LOOP | SF_SUSTAIN | SF_SUSTAIN_BIDI;
  Play(*mixer, 0, s);
  // After reading 18 on the way back, the voice already stands at 17. Key off must turn the step
  // positive there; otherwise the next render would go on to 16 instead of 18.
  EXPECT_EQ(Render16(*mixer, 8), ValuesAt(*mixer, s.sample, {15, 16, 17, 18, 19, 20, 19, 18}));
  mixer->KeyOffVoice(0);
  EXPECT_EQ(Render16(*mixer, 5), ValuesAt(*mixer, s.sample, {17, 18, 19, 20, 21}));
  EXPECT_EQ(mixer->IsVoiceActive(0), 1);
}

// A sustain loop can be used without a normal loop. The voice must outlive its 30 frames while the
// key is held, and key off must leave it with no loop at all.
TEST(VoiceMixing, KeyOffWithoutNormalLoopRunsToTheEnd) {
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, Ramp(30));
  s.length = 30;
  s.sustainStart = 5;
  s.sustainEnd = 10;
  s.flags = SF_16BIT | SF_SUSTAIN;
  Play(*mixer, 0, s);
  Render16(*mixer, 100);
  EXPECT_EQ(mixer->IsVoiceActive(0), 1);
  mixer->KeyOffVoice(0);
  // After 100 frames the voice stands at 10: eleven reads cover 0 to 10, and 89 more in the
  // five-frame cycle 6..10 end on 9. Positions 10 to 30 then need 21 frames, so 40 are enough to
  // reach the stop.
  Render16(*mixer, 40);
  EXPECT_EQ(mixer->IsVoiceActive(0), 0);
}

// One subtraction or one mirror is not enough when a position is many loop lengths away. These
// cases get there by a start beyond the loop, by a step far longer than the loop and by key off
// into an earlier loop.
TEST(VoiceMixing, PositionsFarOutsideTheLoopAreWrappedIntoIt) {
  struct Case {
    const char* name;
    unsigned flags, start, frequency;
    bool keyOff;  // switch from a sustain loop at 60..80 to the loop 10..20
  };
  const Case cases[] = {
      {"start past loop", SF_LOOP, 95, kRate, false},
      {"start past ping-pong", SF_LOOP | SF_BIDI, 95, kRate, false},
      {"huge step", SF_LOOP, 10, 4000000000u, false},
      {"huge step ping-pong", SF_LOOP | SF_BIDI, 10, 4000000000u, false},
      {"key off to an earlier loop", SF_LOOP | SF_SUSTAIN, 70, kRate, true},
  };
  for (const Case& c : cases) {
    auto mixer = MakeMixer();
    VoiceStart s;
    s.sample = Load16(*mixer, Ramp(100), c.flags, 10, 20);
    s.length = 100;
    s.start = c.start;
    s.loopStart = 10;
    s.loopEnd = 20;
    s.sustainStart = 60;
    s.sustainEnd = 80;
    s.flags = c.flags | SF_16BIT;
    s.frequency = c.frequency;
    Play(*mixer, 0, s);
    // These frames are dropped because the key off case reads 70 to 74 here, outside the range
    // checked below. The sustain points are set for all cases but have an effect just where
    // SF_SUSTAIN is given.
    Render16(*mixer, 5);
    if (c.keyOff) mixer->KeyOffVoice(0);
    const std::vector<int> out = Render16(*mixer, 3000);
    EXPECT_EQ(mixer->IsVoiceActive(0), 1) << c.name;
    // The last run may have stepped past a loop point: the next run wraps it.
    const double reach = std::fabs(mixer->Voice(0).step);
    EXPECT_GE(mixer->Voice(0).position, 10.0 - reach) << c.name;
    EXPECT_LE(mixer->Voice(0).position, 20.0 + reach) << c.name;
    // Everything heard comes from inside the loop (or its guard copy).
    for (int value : out) {
      EXPECT_GE(value, 1100) << c.name;
      EXPECT_LE(value, 2100) << c.name;
    }
  }
  // Key off at 75 into the loop 10..20: 75 is 55 past its end, 15 in the loop.
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, Ramp(100), SF_LOOP, 10, 20);
  s.length = 100;
  s.start = 70;
  s.loopStart = 10;
  s.loopEnd = 20;
  s.sustainStart = 60;
  s.sustainEnd = 80;
  s.flags = SF_16BIT | SF_LOOP | SF_SUSTAIN;
  Play(*mixer, 0, s);
  Render16(*mixer, 5);
  mixer->KeyOffVoice(0);
  EXPECT_EQ(Render16(*mixer, 7), ValuesAt(*mixer, s.sample, {15, 16, 17, 18, 19, 20, 11}));
}

// A loop needs its end above its start. With the end at 20, a start of 20 gives an empty loop and
// 25 an inverted one; both must count as no loop, since wrapping by a length of zero or less could
// not bring the voice back.
TEST(VoiceMixing, EmptyAndInvertedLoopsPlayOnToTheEnd) {
  for (unsigned loopStart : {20u, 25u}) {
    for (unsigned bidi : {0u, static_cast<unsigned>(SF_BIDI)}) {
      auto mixer = MakeMixer();
      VoiceStart s;
      s.sample = Load16(*mixer, Ramp(40));
      s.length = 40;
      s.loopStart = loopStart;
      s.loopEnd = 20;
      s.flags = SF_16BIT | SF_LOOP | bidi;
      Play(*mixer, 0, s);
      const std::vector<int> out = Render16(*mixer, 50);
      // Reading frame 39 shows that the voice passed 20 without turning. The 50 frames also
      // outlast positions 0 to 40, so the voice must have stopped.
      EXPECT_EQ(out[39], SlotValue(*mixer, s.sample, 39)) << loopStart << " " << bidi;
      EXPECT_EQ(mixer->IsVoiceActive(0), 0) << loopStart << " " << bidi;
    }
  }
}

// From position 12 the step leads to 14.5, and taking off the loop length of 2 once gives 12.5,
// still past the end.
TEST(VoiceMixing, LoopShorterThanTheStepKeepsLooping) {
  // Loop 10..12 at step 2.5: one wrap cannot bring the position back into
  // the loop, so it is folded in; the voice keeps reading the loop.
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, Ramp(100), SF_LOOP, 10, 12);
  s.length = 100;
  s.start = 10;
  s.loopStart = 10;
  s.loopEnd = 12;
  s.flags = SF_16BIT | SF_LOOP;
  s.frequency = kRate * 5 / 2;
  Play(*mixer, 0, s);
  const std::vector<int> loop = ValuesAt(*mixer, s.sample, {10, 11, 12});
  for (int value : Render16(*mixer, 200))
    EXPECT_TRUE(value == loop[0] || value == loop[1] || value == loop[2]) << value;
  EXPECT_EQ(mixer->IsVoiceActive(0), 1);
}

// What the voice asks for is cut down to what the slot holds, so wrong arguments cannot make the
// mixer read past the data. Here the length of 100000 acts as 10.
TEST(VoiceMixing, TheSlotDecidesWidthAndReach) {
  // The voice claims 8-bit data, a longer sample and a loop beyond it; the
  // slot holds 16-bit data of 10 frames.
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, Ramp(10));
  s.length = 100000;
  s.flags = 0;
  Play(*mixer, 0, s);
  EXPECT_EQ(Render16(*mixer, 12),
            ValuesAt(*mixer, s.sample, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}));
  EXPECT_EQ(mixer->IsVoiceActive(0), 0);

  mixer = MakeMixer();
  s.sample = Load16(*mixer, Ramp(10));
  s.sustainStart = 5;
  s.sustainEnd = 5000;
  s.flags = SF_SUSTAIN;
  Play(*mixer, 0, s);
  const std::vector<int> out = Render16(*mixer, 1000);
  EXPECT_EQ(mixer->IsVoiceActive(0), 1);
  EXPECT_LE(mixer->Voice(0).position, 11.0);
  // The sustain end of 5000 acts as 10. Frames 0 to 10 are read, then the step to 11 wraps by the
  // loop length of 5 to 6.
  EXPECT_EQ(out[11], SlotValue(*mixer, s.sample, 6));
}

// Handles that name no loaded sample give silence and end the voice. The second part takes the
// sample away from a voice that is already playing.
TEST(VoiceMixing, AMissingSampleStopsTheVoice) {
  for (int sample : {1, 255, 300}) {
    auto mixer = MakeMixer();
    Load16(*mixer, Dc(10, 100));
    VoiceStart s;
    s.sample = sample;
    s.length = 10;
    Play(*mixer, 0, s);
    EXPECT_EQ(Render16(*mixer, 4), std::vector<int>(4, 0)) << sample;
    EXPECT_EQ(mixer->IsVoiceActive(0), 0) << sample;
  }
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, Dc(100, 100), SF_LOOP, 0, 100);
  s.length = 100;
  s.loopEnd = 100;
  s.flags = SF_16BIT | SF_LOOP;
  Play(*mixer, 0, s);
  Render16(*mixer, 10);
  // The loop would keep this voice running without end, so it can stop here just because mixing
  // notices that its sample is gone.
  mixer->SampleUnload(s.sample);
  EXPECT_EQ(Render16(*mixer, 4), std::vector<int>(4, 0));
  EXPECT_EQ(mixer->IsVoiceActive(0), 0);
}

// The limit itself is allowed: 1000 plays and 999 stops. One frame is rendered because the check
// is made when a tick starts, not when the voice is set up.
TEST(VoiceMixing, FrequencyBelow1000StopsAtTheTickStart) {
  for (unsigned frequency : {999u, 1000u}) {
    auto mixer = MakeMixer();
    VoiceStart s;
    s.sample = Load16(*mixer, Dc(100, 100));
    s.length = 100;
    s.frequency = frequency;
    Play(*mixer, 0, s);
    Render16(*mixer, 1);
    EXPECT_EQ(mixer->IsVoiceActive(0), frequency >= 1000 ? 1 : 0) << frequency;
  }
}

// Zero gain may save the mixing work but not the stepping. Otherwise a voice turned up again later
// would resume at the wrong place.
TEST(VoiceMixing, SilentVoiceStillAdvances) {
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, Dc(1000, 100));
  s.length = 1000;
  s.volume = 0;
  Play(*mixer, 0, s);
  EXPECT_EQ(Render16(*mixer, 100), std::vector<int>(100, 0));
  EXPECT_EQ(mixer->Voice(0).position, 100.0);
}

// The fraction has 14 bits, so a quarter step is 4096. The 16-bit path shifts the product by 14;
// the 8-bit path shifts by 6, which also scales by 256: (100 * 4096) >> 6 = 6400. The last 750 of
// the first case lies at position 1.25, between 1000 and a zero behind the sample.
TEST(VoiceMixing, InterpolationUsesArithmeticShifts) {
  struct Case {
    const char* name;
    bool sixteenBit;
    std::vector<int> samples;
    unsigned frequency;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"16-bit quarter steps", true, {0, 1000}, kRate / 4, {0, 250, 500, 750, 1000, 750}},
      // (-1001 * 4096) >> 14 is -251: rounded down, not toward zero.
      {"16-bit falling", true, {1001, 0}, kRate / 4, {1001, 750}},
      {"8-bit quarter steps", false, {0, 100}, kRate / 4, {0, 6400, 12800, 19200, 25600}},
      // A fraction of 4915 (step 0.3): (-1 * 4915) >> 6 is -77.
      {"8-bit falling", false, {0, -1}, kRate * 3 / 10, {0, -77}},
  };
  for (const Case& c : cases) {
    MixerConfig setup;
    setup.mode = MODE_16BIT | MODE_INTERPOLATE;
    auto mixer = MakeMixer(setup);
    VoiceStart s;
    if (c.sixteenBit) {
      std::vector<int16_t> data(c.samples.begin(), c.samples.end());
      s.sample = Load16(*mixer, data);
    } else {
      std::vector<int8_t> data(c.samples.begin(), c.samples.end());
      s.sample = Load8(*mixer, data);
    }
    s.length = static_cast<unsigned>(c.samples.size());
    s.frequency = c.frequency;
    Play(*mixer, 0, s);
    EXPECT_EQ(Render16(*mixer, static_cast<uint32_t>(c.want.size())), c.want) << c.name;
  }
}

// A constant input of 255 turns the gain into a readable number: linear panning at 128 gives 127
// and 128. In balance mode the nearer side stays full and the other falls, so 253 is 255 * 127 /
// 128 rounded. Surround sends half to both sides with one inverted, and mono ignores panning.
TEST(VoiceMixing, PanningLawsInTheOutput) {
  struct Case {
    const char* name;
    unsigned mode, flags;
    int panning;
    int left, right;
  };
  const unsigned stereo = MODE_16BIT | MODE_STEREO;
  const Case cases[] = {
      {"linear middle", stereo, 0, 128, 127, 128},
      {"balance middle", stereo, SF_BALANCE, 128, 253, 255},
      {"balance 127", stereo, SF_BALANCE, 127, 255, 253},
      {"balance left", stereo, SF_BALANCE, 0, 255, 0},
      {"balance right", stereo, SF_BALANCE, 255, 0, 255},
      // 127.5 and -127.5, rounded to even.
      {"surround", stereo, SF_SURROUND | SF_BALANCE, 0, 128, -128},
      {"mono left", MODE_16BIT, 0, 0, 255, 255},
      {"mono right", MODE_16BIT, SF_BALANCE, 255, 255, 255},
  };
  for (const Case& c : cases) {
    MixerConfig setup;
    setup.mode = c.mode;
    auto mixer = MakeMixer(setup);
    VoiceStart s;
    s.sample = Load16(*mixer, Dc(100, 255));
    s.length = 100;
    s.flags = SF_16BIT | c.flags;
    s.panning = c.panning;
    Play(*mixer, 0, s);
    const std::vector<int> out = Render16(*mixer, 4);
    EXPECT_EQ(out[2], c.left) << c.name;
    // Stereo output is interleaved, so 2 and 3 are the two sides of the second frame. Mono has one
    // value per frame, and the same one is checked twice.
    EXPECT_EQ(out[(c.mode & MODE_STEREO) ? 3 : 2], c.right) << c.name;
  }
}

std::unique_ptr<TestMixer> NoclickMixer() {
  MixerConfig setup;
  setup.mode = MODE_16BIT | MODE_NOCLICK;
  return MakeMixer(setup);
}

// A constant signal shows the gain directly in the output, and the loop keeps the voice from
// ending by itself. The returned handle is valid just for the mixer passed in.
VoiceStart LoopedDc(TestMixer& mixer, int16_t value) {
  VoiceStart s;
  s.sample = Load16(mixer, Dc(1000, value), SF_LOOP, 0, 1000);
  s.length = 1000;
  s.loopEnd = 1000;
  s.flags = SF_16BIT | SF_LOOP;
  return s;
}

// A gain change is spread over 128 frames. Rising from 0, frame i gives 1000 * i / 128: 500 at 64
// and 992 at 127. The gain is then compared exactly with its target, so leftover rounding error
// would fail.
TEST(VoiceMixing, NoclickRampsLandOnTheirTargets) {
  auto mixer = NoclickMixer();
  const VoiceStart s = LoopedDc(*mixer, 1000);
  Play(*mixer, 0, s);
  std::vector<int> out = Render16(*mixer, 882);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[64], 500);
  EXPECT_EQ(out[127], 992);
  for (int i = 128; i < 882; ++i) ASSERT_EQ(out[i], 1000) << i;
  EXPECT_EQ(mixer->Voice(0).currentLeft, mixer->Voice(0).targetLeft);

  // The callback runs at the start of the tick that opens the next render. The ramp's first frame
  // still has the old gain, hence 1000 at frame 0.
  mixer->onTick = [&] { mixer->SetVoiceVolume(0, 0); };
  out = Render16(*mixer, 882);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[64], 500);
  for (int i = 128; i < 882; ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST(VoiceMixing, StoppedVoiceFadesOutInNoclickMode) {
  for (bool noclick : {false, true}) {
    MixerConfig setup;
    setup.mode = noclick ? MODE_16BIT | MODE_NOCLICK : MODE_16BIT;
    auto mixer = MakeMixer(setup);
    const VoiceStart s = LoopedDc(*mixer, 1000);
    Play(*mixer, 0, s);
    Render16(*mixer, 882);
    mixer->onTick = [&] { mixer->StopVoice(0); };
    const std::vector<int> out = Render16(*mixer, 882);
    // The voice counts as stopped at once, although its sound is still fading. The fade runs in a
    // separate fade-out voice, which leaves the voice itself free for a new start.
    EXPECT_EQ(mixer->IsVoiceActive(0), 0);
    if (!noclick) {
      EXPECT_EQ(out, std::vector<int>(882, 0));
      continue;
    }
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[64], 500);
    EXPECT_GT(out[127], 0);
    for (int i = 1; i < 128; ++i) ASSERT_LT(out[i], out[i - 1]) << i;
    for (int i = 128; i < 882; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(mixer->FadeOutVoice(0).rampCount, 0);
  }
}

TEST(VoiceMixing, RestartCrossFadesInNoclickMode) {
  auto mixer = NoclickMixer();
  const VoiceStart s = LoopedDc(*mixer, 1000);
  Play(*mixer, 0, s);
  Render16(*mixer, 882);
  // Restarting the same voice moves the old sound to the fade-out voice. At frame i the gains are
  // (128 - i) / 128 and i / 128, which add up to 1; the tolerance covers rounding.
  mixer->onTick = [&] { Play(*mixer, 0, s); };
  const std::vector<int> out = Render16(*mixer, 882);
  // The old sound fades while the new one rises: the sum stays level.
  for (int value : out) ASSERT_NEAR(value, 1000, 1);
}

TEST(VoiceMixing, FilterRunsUnlessFullyOpen) {
  struct Case {
    int cutoff, resonance;
    bool filtered;
  };
  // The filter is skipped when cutoff is 127 and resonance is 0 together. Resonance alone is
  // enough to bring it in.
  const Case cases[] = {{127, 0, false}, {127, 10, true}, {60, 0, true}};
  for (const Case& c : cases) {
    auto mixer = MakeMixer();
    const VoiceStart s = LoopedDc(*mixer, 10000);
    mixer->SetVoiceFilter(0, c.cutoff, c.resonance);
    Play(*mixer, 0, s);
    const std::vector<int> out = Render16(*mixer, 8000);
    if (!c.filtered) {
      EXPECT_EQ(out, std::vector<int>(8000, 10000)) << c.cutoff << "/" << c.resonance;
      continue;
    }
    const float a = mixer->Voice(0).a;
    EXPECT_NE(out[0], 10000) << c.cutoff << "/" << c.resonance;
    // The filter's history is empty at the start, so the first output is the input times
    // coefficient a alone.
    EXPECT_EQ(out[0], std::lrint(10000.0 * a)) << c.cutoff << "/" << c.resonance;
    // Unit gain at DC: the step response settles on the input.
    EXPECT_NEAR(out[7999], 10000, 1) << c.cutoff << "/" << c.resonance;
  }
}

TEST(VoiceMixing, LowCutoffDampsHighFrequencies) {
  std::vector<int16_t> square;
  // The sign changes on every frame, the highest frequency the mixer can carry. The even length
  // keeps the alternation intact across the loop seam.
  for (int i = 0; i < 1000; ++i) square.push_back(i % 2 ? 10000 : -10000);
  for (int cutoff : {0, 127}) {
    auto mixer = MakeMixer();
    VoiceStart s;
    s.sample = Load16(*mixer, square, SF_LOOP, 0, 1000);
    s.length = 1000;
    s.loopEnd = 1000;
    s.flags = SF_16BIT | SF_LOOP;
    mixer->SetVoiceFilter(0, cutoff, 0);
    Play(*mixer, 0, s);
    const std::vector<int> out = Render16(*mixer, 4000);
    int loudest = 0;
    // The first 2000 frames are left out so that the filter's settling does not count. An open
    // filter must return the full 10000 unchanged.
    for (size_t i = 2000; i < out.size(); ++i) loudest = std::max(loudest, std::abs(out[i]));
    if (cutoff == 127) {
      EXPECT_EQ(loudest, 10000);
    } else {
      EXPECT_LT(loudest, 100);
    }
  }
}

}  // namespace
