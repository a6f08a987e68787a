// The voice table: allocation, settings, StartVoice and the key states.
#include <gtest/gtest.h>

#include <vector>

#include "mixer/flags.h"
#include "tests/mixer/mixer_fixture.h"

namespace {

using mixer_fixture::MakeMixer;
using mixer_fixture::MixerConfig;
using mixer_fixture::TestMixer;

// A request above kMaxVoices is cut to that limit. Allocation hands out the lowest free handle and
// returns -1 when none is left, so after releasing 3 the next call must give 3 and the one after
// it must fail.
TEST(VoiceTable, PlayStartCapsTheVoiceCountAndAllocatesInOrder) {
  MixerConfig setup;
  setup.voices = kMaxVoices + 72;
  auto mixer = MakeMixer(setup);
  EXPECT_EQ(mixer->voiceCount, kMaxVoices);
  for (int i = 0; i < kMaxVoices; ++i) EXPECT_EQ(mixer->AllocateVoice(), i);
  EXPECT_EQ(mixer->AllocateVoice(), -1);
  mixer->ReleaseVoice(3);
  EXPECT_EQ(mixer->AllocateVoice(), 3);
  EXPECT_EQ(mixer->AllocateVoice(), -1);
}

// No-click mode brings interpolation with it, even though the setup does not ask for it. A second
// PlayStart must wipe settings made since the first, in the fade-out voices too.
TEST(VoiceTable, PlayStartResetsVoicesAndSetsInterpolationForNoclick) {
  MixerConfig setup;
  setup.voices = 4;
  setup.mode = MODE_16BIT | MODE_NOCLICK;
  auto mixer = MakeMixer(setup);
  EXPECT_EQ(mixer->modeFlags & MODE_INTERPOLATE, MODE_INTERPOLATE);
  mixer->SetVoiceFilter(2, 10, 20);
  mixer->SetVoiceVolume(2, 99);
  mixer->PlayStart();
  const MIXER_VOICE& voice = mixer->Voice(2);
  EXPECT_EQ(voice.owner, mixer.get());
  EXPECT_EQ(voice.cutoff, 127);
  EXPECT_EQ(voice.resonance, 0);
  EXPECT_EQ(voice.volume, 0);
  EXPECT_EQ(mixer->FadeOutVoice(2).cutoff, 127);
  // Nothing remains of a tick after the reset, so the next render begins with a new one.
  EXPECT_EQ(mixer->TickRemaining(), 0u);
}

// Values are cut to a byte, not clamped: 263 becomes 7, 712 becomes 200 and 356 becomes 100.
TEST(VoiceTable, SettingsKeepTheirLowByte) {
  auto mixer = MakeMixer();
  mixer->SetVoiceVolume(0, 256 + 7);
  mixer->SetVoicePanning(0, 512 + 200);
  mixer->SetTempo(256 + 100);
  EXPECT_EQ(mixer->Voice(0).volume, 7);
  EXPECT_EQ(mixer->Voice(0).panning, 200);
  EXPECT_EQ(mixer->GetTempo(), 100);
}

// The value is first cut to its low byte and then limited to 127. So 266 becomes 10, while -1
// becomes 255 and then 127.
TEST(VoiceTable, FilterBytesAboveTheRangeBecome127) {
  struct Case {
    int cutoff, resonance, wantCutoff, wantResonance;
  };
  const Case cases[] = {
      {200, 130, 127, 127}, {50, 0, 50, 0}, {127, 127, 127, 127}, {256 + 10, -1, 10, 127},
  };
  auto mixer = MakeMixer();
  for (const Case& c : cases) {
    mixer->SetVoiceFilter(0, c.cutoff, c.resonance);
    EXPECT_EQ(mixer->Voice(0).cutoff, c.wantCutoff) << c.cutoff;
    EXPECT_EQ(mixer->Voice(0).resonance, c.wantResonance) << c.resonance;
  }
}

// The start must lie below the length, so 10 of 10 is refused just like 11 of 10. The case with
// voice -1 checks that a bad handle does not spill into voice 0.
TEST(VoiceTable, StartVoiceRefusesEmptyRanges) {
  struct Case {
    int voice, sample;
    unsigned start, length;
  };
  const Case cases[] = {{-1, 0, 0, 10}, {0, -1, 0, 10}, {0, 0, 10, 10}, {0, 0, 11, 10}};
  for (const Case& c : cases) {
    auto mixer = MakeMixer();
    mixer->StartVoice(c.voice, c.sample, c.start, c.length, 0, 0, 0, 0, 0);
    EXPECT_EQ(mixer->Voice(0).startPending, 0) << c.voice << " " << c.start;
  }
}

// With SF_LOOP the loop end of 150 is cut to the length of 100. The sustain end stays at 170
// because SF_SUSTAIN is not given, and the second start keeps 150 because no loop is active.
TEST(VoiceTable, StartVoiceLimitsOnlyAnActiveLoopToTheLength) {
  auto mixer = MakeMixer();
  mixer->StartVoice(0, 1, 5, 100, 10, 150, 20, 170, SF_LOOP);
  EXPECT_EQ(mixer->Voice(0).loopEnd, 100u);
  EXPECT_EQ(mixer->Voice(0).sustainEnd, 170u);
  EXPECT_EQ(mixer->Voice(0).start, 5u);
  EXPECT_EQ(mixer->Voice(0).sampleHandle, 1);
  EXPECT_EQ(mixer->Voice(0).startPending, 1);
  mixer->StartVoice(0, 1, 5, 100, 10, 150, 0, 0, 0);
  EXPECT_EQ(mixer->Voice(0).loopEnd, 150u);
}

struct LoopState {
  int keyHeld, looping, pingPong;
  unsigned loopStart, loopEnd;
};

LoopState StateOf(const MIXER_VOICE& v) {
  return LoopState{v.keyHeld, v.looping, v.pingPong, v.activeLoopStart, v.activeLoopEnd};
}

void ExpectState(const MIXER_VOICE& voice, const LoopState& want, const char* when) {
  const LoopState got = StateOf(voice);
  EXPECT_EQ(got.keyHeld, want.keyHeld) << when;
  EXPECT_EQ(got.looping, want.looping) << when;
  EXPECT_EQ(got.pingPong, want.pingPong) << when;
  // Loop points have no meaning without an active loop, so they are compared just when one is
  // expected.
  if (want.looping) {
    EXPECT_EQ(got.loopStart, want.loopStart) << when;
    EXPECT_EQ(got.loopEnd, want.loopEnd) << when;
  }
}

// Key on while held and a repeated key off must change nothing. The ping-pong state follows the
// active loop: on for the sustain loop, off for the normal one. A new key on after key off goes
// back to the sustain loop.
TEST(VoiceTable, SustainLoopGivesWayToTheNormalLoopAtKeyOff) {
  auto mixer = MakeMixer();
  mixer->StartVoice(0, 0, 0, 100, 30, 40, 10, 20, SF_LOOP | SF_SUSTAIN | SF_SUSTAIN_BIDI);
  ExpectState(mixer->Voice(0), {1, 1, 1, 10, 20}, "started");
  mixer->KeyOnVoice(0);
  ExpectState(mixer->Voice(0), {1, 1, 1, 10, 20}, "key on while held");
  mixer->KeyOffVoice(0);
  ExpectState(mixer->Voice(0), {0, 1, 0, 30, 40}, "key off");
  mixer->KeyOffVoice(0);
  ExpectState(mixer->Voice(0), {0, 1, 0, 30, 40}, "second key off");
  mixer->KeyOnVoice(0);
  ExpectState(mixer->Voice(0), {1, 1, 1, 10, 20}, "key on again");

  mixer->StartVoice(1, 0, 0, 100, 0, 0, 10, 20, SF_SUSTAIN);
  mixer->KeyOffVoice(1);
  ExpectState(mixer->Voice(1), {0, 0, 0, 0, 0}, "sustain only, key off");

  // With no sustain loop, the normal loop is active even while the key is held.
  mixer->StartVoice(2, 0, 0, 100, 30, 40, 0, 0, SF_LOOP | SF_BIDI);
  ExpectState(mixer->Voice(2), {1, 1, 1, 30, 40}, "bidi loop");
}

TEST(VoiceTable, StartVoiceKeysOnThroughTheVirtualOperation) {
  // Records the handle and then calls the base operation; without that call keyHeld would stay 0.
  struct KeyCounter : TestMixer {
    void KeyOnVoice(int voice) override {
      keyOns.push_back(voice);
      QDRIVER_MIXER::KeyOnVoice(voice);
    }
    std::vector<int> keyOns;
  };
  auto mixer = std::make_unique<KeyCounter>();
  // This mixer is built by hand, so the voice count has to be set before PlayStart, which limits
  // it and resets the voices.
  mixer->voiceCount = 2;
  mixer->PlayStart();
  mixer->StartVoice(1, 0, 0, 10, 0, 0, 0, 0, 0);
  EXPECT_EQ(mixer->keyOns, std::vector<int>{1});
  EXPECT_EQ(mixer->Voice(1).keyHeld, 1);
}

// The handles cover negative values, values beyond the table and the largest int, which would
// overflow a careless index calculation. The calls must return without touching voice 0.
TEST(VoiceTable, HandlesOutsideTheTableAreIgnored) {
  auto mixer = MakeMixer();
  for (int voice : {-1, -1000, 128, 1000, 0x7FFFFFFF}) {
    mixer->ReleaseVoice(voice);
    mixer->SetVoiceVolume(voice, 255);
    mixer->SetVoicePanning(voice, 0);
    mixer->SetVoiceFrequency(voice, 44100);
    mixer->SetVoiceFilter(voice, 1, 1);
    mixer->StartVoice(voice, 0, 0, 10, 0, 0, 0, 0, 0);
    mixer->KeyOnVoice(voice);
    mixer->KeyOffVoice(voice);
    mixer->StopVoice(voice);
    EXPECT_EQ(mixer->IsVoiceActive(voice), 0) << voice;
  }
  EXPECT_EQ(mixer->Voice(0).startPending, 0);
}

TEST(VoiceTable, StopVoiceCancelsAPendingStart) {
  auto mixer = MakeMixer();
  const int sample = mixer_fixture::Load16(*mixer, mixer_fixture::Dc(100, 1000));
  mixer_fixture::VoiceStart start;
  start.sample = sample;
  start.length = 100;
  mixer_fixture::Play(*mixer, 0, start);
  // StartVoice just leaves a pending start, which rendering takes up at the next tick. Stopping
  // before that must clear it, or the constant 1000 would be heard.
  mixer->StopVoice(0);
  const std::vector<int> out = mixer_fixture::Render16(*mixer, 10);
  EXPECT_EQ(out, std::vector<int>(10, 0));
  EXPECT_EQ(mixer->IsVoiceActive(0), 0);
}

}  // namespace
