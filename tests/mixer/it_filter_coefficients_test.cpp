// The resonant filter over the whole range IT songs give it: every cutoff
// and resonance 0..127 (from Z commands, macros, instrument settings and
// filter envelopes) at every rate the player mixes at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

#include "mixer/mixer_math.h"
#include "tests/mixer/mixer_fixture.h"

namespace {

constexpr uint32_t kRates[] = {200, 8000, 22050, 44100, 48000, 88200};

// |H| at `hertz` of y = a x + b y1 + c y2.
double Gain(const FILTER_COEFFICIENTS& f, double hertz, uint32_t rate) {
  const std::complex<double> z = std::polar(1.0, -2 * M_PI * hertz / rate);
  return std::abs(double{f.a} / (1.0 - double{f.b} * z - double{f.c} * z * z));
}

double CutoffHertz(int cutoff) { return 110 * std::pow(2.0, 0.25) * std::pow(2.0, cutoff / 24.0); }

TEST(ItFilterCoefficients, EverySettingIsStableWithUnitGainAtDc) {
  for (auto coefficients : {FilterCoefficients, TrackerFilterCoefficients}) {
    for (uint32_t rate : kRates) {
      for (int cutoff = 0; cutoff < 128; cutoff++) {
        for (int resonance = 0; resonance < 128; resonance++) {
          const FILTER_COEFFICIENTS f = coefficients(cutoff, resonance, rate);
          ASSERT_TRUE(std::isfinite(f.a) && std::isfinite(f.b) && std::isfinite(f.c));
          // Poles inside the unit circle: |c| < 1 and |b| < 1 - c.
          ASSERT_LT(std::fabs(f.c), 1.0f) << cutoff << "/" << resonance << " at " << rate;
          ASSERT_LT(std::fabs(f.b), 1.0f - f.c) << cutoff << "/" << resonance << " at " << rate;
          ASSERT_NEAR(f.a + f.b + f.c, 1.0, 1e-5) << cutoff << "/" << resonance << " at " << rate;
        }
      }
    }
  }
}

// The tracker damps once where the player damps twice: at the cutoff
// frequency its filter passes twice the level, and without resonance it
// raises a band below the cutoff only a little.
TEST(ItFilterCoefficients, TheTrackersFilterPassesTwiceTheLevelAtTheCutoff) {
  for (uint32_t rate : {22050u, 44100u, 48000u}) {
    for (int cutoff = 0; cutoff < 127; cutoff += 3) {
      const double hertz = CutoffHertz(cutoff);
      if (4 * hertz > rate / 2.0) continue;
      for (int resonance : {0, 40, 127}) {
        const double player = Gain(FilterCoefficients(cutoff, resonance, rate), hertz, rate);
        const double tracker =
            Gain(TrackerFilterCoefficients(cutoff, resonance, rate), hertz, rate);
        EXPECT_NEAR(tracker / player, 2.0, 0.05) << cutoff << "/" << resonance << " at " << rate;
      }
      const FILTER_COEFFICIENTS plain = TrackerFilterCoefficients(cutoff, 0, rate);
      for (double h = 10; h < rate / 2.0; h *= 1.05) {
        ASSERT_LE(Gain(plain, h, rate), 1.15) << cutoff << " at " << rate << ", " << h << " Hz";
      }
    }
  }
}

// With SF_TRACKER_FILTER, cutoff 127 and resonance 0 leave a filter that is
// on as it was; only a new note starts without one.
TEST(ItFilterCoefficients, TheTrackersFilterTurnsOffOnlyWithANewNote) {
  using namespace mixer_fixture;
  for (unsigned tracker : {0u, static_cast<unsigned>(SF_TRACKER_FILTER)}) {
    auto mixer = MakeMixer();
    VoiceStart s;
    s.sample = Load16(*mixer, std::vector<int16_t>(64, 1000), SF_LOOP, 0, 64);
    s.length = 64;
    s.loopEnd = 64;
    s.flags = SF_16BIT | SF_LOOP | tracker;
    int cutoff = 32;
    mixer->onTick = [&] { mixer->SetVoiceFilter(0, cutoff, 0); };
    Play(*mixer, 0, s);
    const uint32_t tickFrames = TickFrames(kRate, 125);
    Render16(*mixer, tickFrames);
    const float a = mixer->Voice(0).a;
    cutoff = 127;
    Render16(*mixer, tickFrames);
    EXPECT_EQ(mixer->Voice(0).filterOn, tracker ? 1 : 0) << tracker;
    if (tracker) {
      EXPECT_EQ(mixer->Voice(0).a, a);
    }
    Play(*mixer, 0, s);
    Render16(*mixer, tickFrames);
    EXPECT_EQ(mixer->Voice(0).filterOn, 0) << tracker;
  }
}

TEST(ItFilterCoefficients, CutoffAndResonanceShapeTheResponse) {
  for (uint32_t rate : {22050u, 44100u, 48000u, 88200u}) {
    for (int cutoff = 0; cutoff < 128; cutoff++) {
      const double hertz = CutoffHertz(cutoff);
      // Without resonance no frequency is raised, and two octaves above
      // the cutoff little is left.
      const FILTER_COEFFICIENTS plain = FilterCoefficients(cutoff, 0, rate);
      if (cutoff < 127) {
        for (double h = 10; h < rate / 2.0; h *= 1.05) {
          ASSERT_LE(Gain(plain, h, rate), 1.001) << cutoff << " at " << rate << ", " << h << " Hz";
        }
        if (4 * hertz < rate / 2.0) {
          EXPECT_LT(Gain(plain, 4 * hertz, rate), 0.11) << cutoff << " at " << rate;
        }
      }
      // Full resonance peaks near the cutoff frequency, bounded in height.
      const FILTER_COEFFICIENTS resonant = FilterCoefficients(cutoff, 127, rate);
      const double damping = std::pow(10.0, -0.1875 * 127 / 20);
      double peak = 0, peakHertz = 0;
      for (double h = 10; h < rate / 2.0; h *= 1.002) {
        const double g = Gain(resonant, h, rate);
        if (g > peak) peak = g, peakHertz = h;
      }
      EXPECT_LE(peak, 1.2 / (2 * damping)) << cutoff << " at " << rate;
      if (4 * hertz < rate / 2.0) {
        EXPECT_GT(peak, 4.0) << cutoff << " at " << rate;
        EXPECT_NEAR(peakHertz / hertz, 1.0, 0.05) << cutoff << " at " << rate;
      }
    }
  }
  // Resonance raises the peak step by step.
  double last = 0;
  for (int resonance = 0; resonance < 128; resonance += 8) {
    const FILTER_COEFFICIENTS f = FilterCoefficients(60, resonance, 44100);
    const double g = Gain(f, CutoffHertz(60), 44100);
    EXPECT_GT(g, last) << resonance;
    last = g;
  }
}

// A filter envelope moves the cutoff on every tick; the mixer carries the
// history across ticks, stays bounded, and is exact again once the filter
// opens fully.
TEST(ItFilterCoefficients, ACutoffSweepThroughTheMixerStaysBounded) {
  using namespace mixer_fixture;
  std::vector<int16_t> square;
  for (int i = 0; i < 64; ++i) square.push_back(i < 32 ? 4000 : -4000);
  auto mixer = MakeMixer();
  VoiceStart s;
  s.sample = Load16(*mixer, square, SF_LOOP, 0, 64);
  s.length = 64;
  s.loopEnd = 64;
  s.flags = SF_16BIT | SF_LOOP;
  int tick = 0;
  mixer->onTick = [&] {
    const int cutoff = tick < 256 ? (tick < 128 ? tick : 255 - tick) : 127;
    mixer->SetVoiceFilter(0, cutoff, tick < 256 ? 127 : 0);
    ++tick;
  };
  Play(*mixer, 0, s);
  const uint32_t tickFrames = TickFrames(kRate, 125);
  const std::vector<int> swept = Render16(*mixer, 256 * tickFrames);
  for (int value : swept) ASSERT_LE(std::abs(value), 9 * 4000);
  Render16(*mixer, tickFrames - 1);  // into the first open tick
  const std::vector<int> open = Render16(*mixer, 4 * tickFrames);
  for (int value : open) ASSERT_EQ(std::abs(value), 4000);
}

// Full resonance on a square's own fundamental (cutoff 58 is 700 Hz, the
// square's 689 Hz): the tracker's filter stops at twice the 16-bit range,
// 13107 at a fifth of the volume, where the player's rings up ten times
// the square's level, beyond what the output holds.
TEST(ItFilterCoefficients, TheTrackersFilterClipsAtTwiceTheFullScale) {
  using namespace mixer_fixture;
  std::vector<int16_t> square;
  for (int i = 0; i < 64; ++i) square.push_back(i < 32 ? 20000 : -20000);
  for (unsigned tracker : {0u, static_cast<unsigned>(SF_TRACKER_FILTER)}) {
    auto mixer = MakeMixer();
    VoiceStart s;
    s.sample = Load16(*mixer, square, SF_LOOP, 0, 64);
    s.length = 64;
    s.loopEnd = 64;
    s.flags = SF_16BIT | SF_LOOP | tracker;
    s.volume = 51;
    mixer->SetVoiceFilter(0, 58, 127);
    Play(*mixer, 0, s);
    int peak = 0;
    for (int value : Render16(*mixer, 8 * TickFrames(kRate, 125)))
      peak = std::max(peak, std::abs(value));
    if (tracker) {
      EXPECT_GE(peak, 12800);
      EXPECT_LE(peak, 13108);
    } else {
      EXPECT_GE(peak, 32767);
    }
  }
}

}  // namespace
