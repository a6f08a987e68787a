// Every kernel variant of every instruction set this machine has must give
// the scalar reference's output bits, voice state included, on runs of
// random data, steps, fractions, gains, ramps, filters and lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "mixer/mix_kernel.h"

namespace {

struct RunCase {
  int64_t step;
  uint32_t fraction;
  uint32_t frames;
};

// A step of each kind the kernels tell apart: still, short enough for a
// window of six frames (stereo order), four or two, gathered, backwards,
// and too long a reach for 32-bit lanes.
int64_t RandomStep(std::mt19937& random, bool sixteenBit) {
  const int64_t stereoWindow = (sixteenBit ? 6 << 14 : 14 << 14) / 5;
  const int64_t window = sixteenBit ? 2 << 14 : 4 << 14;
  const int64_t pair = sixteenBit ? 6 << 14 : 14 << 14;
  const auto upTo = [&random](int64_t limit) { return static_cast<int64_t>(random() % limit) + 1; };
  const int64_t sign = random() % 2 ? 1 : -1;
  switch (random() % 12) {
    case 0: return 0;
    case 1: return sign * window;  // the longest step of each path
    case 2: return sign * pair;
    case 3: return upTo(window);
    case 4: return -upTo(window);
    case 5: return window + upTo(pair - window);
    case 6: return -window - upTo(pair - window);
    case 7: return pair + upTo(40 << 14);
    case 8: return -pair - upTo(40 << 14);
    case 9: return upTo(64);  // far below one frame
    case 10: return sign * (stereoWindow + static_cast<int64_t>(random() % 2));  // and one more
    default: return (int64_t{1} << 20) + static_cast<int64_t>(random() % 4096);
  }
}

uint32_t RandomFrames(std::mt19937& random) {
  switch (random() % 4) {
    case 0: return 1 + random() % 16;
    case 1: return 8 * (1 + random() % 64) + random() % 2;
    case 2: return 1 + random() % 1000;
    default: return 1 + random() % 8192;
  }
}

float RandomGain(std::mt19937& random) {
  std::uniform_real_distribution<float> gain(-0.5f, 0.5f);
  return random() % 6 == 0 ? 0.0f : gain(random);
}

RunCase RandomRun(std::mt19937& random, bool sixteenBit) {
  const int64_t step = RandomStep(random, sixteenBit);
  const auto fraction = static_cast<uint32_t>(random() % 16384);
  return RunCase{step, fraction, RandomFrames(random)};
}

testing::Message Describe(unsigned set, unsigned variant, const RunCase& run) {
  return testing::Message() << KernelSetName(static_cast<KERNEL_SET>(set)) << " variant "
                            << variant << " step " << run.step << " fraction " << run.fraction
                            << " frames " << run.frames;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

size_t DifferingBits(const std::vector<float>& expected, const std::vector<float>& actual) {
  size_t differing = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!SameBits(expected[i], actual[i])) ++differing;
  }
  return differing;
}

// The sample data a run reads, in a block that ends where a slot's padding
// ends, so an address checker sees any read beyond it.
struct RunData {
  std::vector<uint8_t> bytes;
  size_t origin;  // byte offset of the run's first whole frame
};

RunData MakeRunData(std::mt19937& random, const RunCase& run, bool sixteenBit) {
  const int64_t last = (run.fraction + static_cast<int64_t>(run.frames - 1) * run.step) >> 14;
  const int64_t low = last < 0 ? last : 0;
  const int64_t high = (last > 0 ? last : 0) + 1;  // the interpolation's second value
  const size_t width = sixteenBit ? 2 : 1;
  RunData data;
  data.bytes.resize(static_cast<size_t>(high - low + 1) * width + kSlotPaddingBytes);
  for (uint8_t& byte : data.bytes) byte = static_cast<uint8_t>(random());
  // Extremes are where a wrong rounding or overflow would show.
  for (size_t i = 0; i + 1 < data.bytes.size(); i += 97) data.bytes[i] = 0x80;
  data.origin = static_cast<size_t>(-low) * width;
  return data;
}

MIXER_VOICE RandomVoice(std::mt19937& random) {
  MIXER_VOICE voice{};
  voice.targetLeft = RandomGain(random);
  voice.targetRight = random() % 4 == 0 ? -voice.targetLeft : RandomGain(random);
  voice.currentLeft = RandomGain(random);
  voice.currentRight = RandomGain(random);
  const int steps = static_cast<int>(random() % 4);  // both, one or neither changes
  voice.gainStepLeft = (steps & 1) ? RandomGain(random) / 128 : 0.0f;
  voice.gainStepRight = (steps & 2) ? RandomGain(random) / 128 : 0.0f;
  // Coefficients of a resonant low-pass such as the tick set-up derives.
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  voice.c = -0.9f * unit(random);
  voice.b = 1.0f - voice.c - 0.2f * unit(random);
  voice.a = 1.0f - voice.b - voice.c;
  voice.y1 = 20000.0f * (unit(random) - 0.5f);
  voice.y2 = 20000.0f * (unit(random) - 0.5f);
  return voice;
}

TEST(MixKernels, EveryVariantOnEverySetMatchesTheReference) {
  const MixKernel* reference = MixKernelTable(KERNEL_SET_SCALAR);
  ASSERT_NE(reference, nullptr);
  std::mt19937 random(11);
  std::vector<float> scratch(kMixBufferValues);
  for (unsigned set = KERNEL_SET_SCALAR + 1; set < KERNEL_SETS; ++set) {
    const MixKernel* kernels = MixKernelTable(static_cast<KERNEL_SET>(set));
    if (!kernels) continue;
    for (unsigned variant = 0; variant < KERNEL_VARIANTS; ++variant) {
      const bool sixteenBit = (variant & KERNEL_16BIT) != 0;
      const uint32_t channels = (variant & KERNEL_STEREO) ? 2 : 1;
      for (int trial = 0; trial < 60; ++trial) {
        const RunCase run = RandomRun(random, sixteenBit);
        const RunData data = MakeRunData(random, run, sixteenBit);
        std::vector<float> expected(run.frames * channels + 1);
        for (float& value : expected) value = RandomGain(random) * 1000.0f;
        std::vector<float> actual = expected;
        MIXER_VOICE expectedVoice = RandomVoice(random);
        MIXER_VOICE actualVoice = expectedVoice;

        MIX_RUN mix{data.bytes.data() + data.origin, run.fraction, run.step, run.frames,
                    scratch.data(), expected.data()};
        reference[variant](mix, expectedVoice);
        mix.output = actual.data();
        kernels[variant](mix, actualVoice);

        SCOPED_TRACE(Describe(set, variant, run));
        ASSERT_EQ(DifferingBits(expected, actual), 0u) << "values differ";
        EXPECT_TRUE(SameBits(expectedVoice.currentLeft, actualVoice.currentLeft));
        EXPECT_TRUE(SameBits(expectedVoice.currentRight, actualVoice.currentRight));
        EXPECT_TRUE(SameBits(expectedVoice.y1, actualVoice.y1));
        ASSERT_TRUE(SameBits(expectedVoice.y2, actualVoice.y2));
      }
    }
  }
}

// The halves that filtered voices in groups use: the fetch must write the
// reference's values and nothing after them, the add must mix given values
// as the reference does, ramp included.
TEST(MixKernels, TheHalvesOfEveryVariantOnEverySetMatchTheReference) {
  const MixKernel* fetchReference = MixKernelTable(KERNEL_SET_SCALAR, KERNEL_FETCH);
  const MixKernel* addReference = MixKernelTable(KERNEL_SET_SCALAR, KERNEL_ADD);
  ASSERT_NE(fetchReference, nullptr);
  ASSERT_NE(addReference, nullptr);
  std::mt19937 random(12);
  constexpr float kUntouched = 12345.0f;
  for (unsigned set = KERNEL_SET_SCALAR + 1; set < KERNEL_SETS; ++set) {
    const MixKernel* fetch = MixKernelTable(static_cast<KERNEL_SET>(set), KERNEL_FETCH);
    const MixKernel* add = MixKernelTable(static_cast<KERNEL_SET>(set), KERNEL_ADD);
    if (!fetch) continue;
    ASSERT_NE(add, nullptr);
    for (unsigned variant = 0; variant < KERNEL_VARIANTS; ++variant) {
      const bool sixteenBit = (variant & KERNEL_16BIT) != 0;
      const uint32_t channels = (variant & KERNEL_STEREO) ? 2 : 1;
      for (int trial = 0; trial < 30; ++trial) {
        const RunCase run = RandomRun(random, sixteenBit);
        SCOPED_TRACE(Describe(set, variant, run));
        const RunData data = MakeRunData(random, run, sixteenBit);
        std::vector<float> output(run.frames * channels + 1);
        std::vector<float> expected(run.frames + 1, kUntouched);
        std::vector<float> actual = expected;
        MIXER_VOICE voice = RandomVoice(random);
        MIX_RUN mix{data.bytes.data() + data.origin, run.fraction, run.step, run.frames,
                    expected.data(), output.data()};
        fetchReference[variant](mix, voice);
        mix.scratch = actual.data();
        fetch[variant](mix, voice);
        ASSERT_EQ(DifferingBits(expected, actual), 0u) << "fetched values differ";

        // Filtered values stand in for the fetched ones.
        for (float& value : expected) value = RandomGain(random) * 60000.0f;
        std::vector<float> expectedMix(run.frames * channels + 1);
        for (float& value : expectedMix) value = RandomGain(random) * 1000.0f;
        std::vector<float> actualMix = expectedMix;
        MIXER_VOICE expectedVoice = RandomVoice(random);
        MIXER_VOICE actualVoice = expectedVoice;
        mix.scratch = expected.data();
        mix.output = expectedMix.data();
        addReference[variant](mix, expectedVoice);
        mix.output = actualMix.data();
        add[variant](mix, actualVoice);
        ASSERT_EQ(DifferingBits(expectedMix, actualMix), 0u) << "mixed values differ";
        EXPECT_TRUE(SameBits(expectedVoice.currentLeft, actualVoice.currentLeft));
        ASSERT_TRUE(SameBits(expectedVoice.currentRight, actualVoice.currentRight));
      }
    }
  }
}

}  // namespace
