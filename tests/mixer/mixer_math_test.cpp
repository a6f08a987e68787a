// Tick length, master gain, panning laws, filter coefficients and the
// output conversion, each checked against the values they must produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "mixer/flags.h"
#include "mixer/mixer_math.h"
#include "mixer/output_convert.h"

namespace {

// The expected counts fit rate * 5 / 2 / tempo, rounded down: 44100 Hz at tempo 125 gives 110250 /
// 125 = 882, and 88200 Hz at tempo 32 gives 220500 / 32 = 6890.6, so 6890. Both inputs may be
// zero, and the result must still be at least 1.
TEST(MixerMath, TickFrames) {
  struct Case {
    uint32_t rate;
    unsigned tempo;
    uint32_t frames;
  };
  const Case cases[] = {
      {44100, 125, 882}, {8000, 255, 78}, {200, 125, 4}, {88200, 32, 6890},
      {44100, 0, 110250},  // tempo 0 plays as tempo 1
      {0, 125, 1},         // never an empty tick
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TickFrames(c.rate, c.tempo), c.frames) << c.rate << "/" << c.tempo;
  }
}

TEST(MixerMath, MasterGain) {
  struct Case {
    unsigned voices, amplification;
    bool sixteenBit;
    float gain, tolerance;
  };
  // The gain is voices^0.52 / voices * amplification / 100, so 4 voices give 2.056 / 4 = 0.514.
  // 8-bit output divides that by 256, and 0 voices must count as 1. Rows with tolerance 0 have to
  // match exactly.
  const Case cases[] = {
      {1, 100, true, 1.0f, 0.0f},          {4, 100, true, 0.514f, 0.0005f},
      {32, 100, true, 0.1895f, 0.0001f},   {128, 100, true, 0.0974f, 0.0001f},
      {32, 200, true, 0.379f, 0.0002f},    {1, 100, false, 1.0f / 256, 0.0f},
      {1, 200, true, 2.0f, 0.0f},          {0, 100, true, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const float gain = ComputeMasterGain(c.voices, c.amplification, c.sixteenBit);
    EXPECT_NEAR(gain, c.gain, c.tolerance) << c.voices << " voices";
  }
  // Every stage is rounded to float: the 32-voice gain is exactly this.
  float g = static_cast<float>(std::pow(32.0, 0.52));
  g = g / 32.0f;
  // Multiplying before dividing is part of the expected value, since another order could round
  // differently, and the exact comparison below would show it.
  g = g * 200.0f / 100.0f;
  EXPECT_EQ(ComputeMasterGain(32, 200, true), g);
}

TEST(MixerMath, PanningLevelsAtFullVolume) {
  struct Case {
    int panning;
    PAN_LEVELS balance, linear;
  };
  // Balance keeps the near side at full volume and scales only the far one: at panning 64 the
  // right side is 255 * 64 / 128 = 127.5, cut to 127. Linear shares the volume out, so its two
  // sides add up to 255 in each row, as in 191 + 64.
  const Case cases[] = {
      {128, {253, 255}, {127, 128}}, {127, {255, 253}, {128, 127}},
      {0, {255, 0}, {255, 0}},       {255, {0, 255}, {0, 255}},
      {64, {255, 127}, {191, 64}},
  };
  for (const Case& c : cases) {
    const PAN_LEVELS balance = BalanceLevels(255, c.panning);
    const PAN_LEVELS linear = LinearLevels(255, c.panning);
    EXPECT_EQ(balance.left, c.balance.left) << c.panning;
    EXPECT_EQ(balance.right, c.balance.right) << c.panning;
    EXPECT_EQ(linear.left, c.linear.left) << c.panning;
    EXPECT_EQ(linear.right, c.linear.right) << c.panning;
  }
}

TEST(MixerMath, SurroundAndMonoGains) {
  // Panning 0 and the balance flag must both give way to surround: each side gets half the gain,
  // with the right one inverted. Mono output ignores surround and panning alike and keeps the full
  // gain.
  const VOICE_GAINS surround = TargetGains(1.0f, 255, 0, SF_SURROUND | SF_BALANCE, true);
  EXPECT_EQ(surround.left, 0.5f);
  EXPECT_EQ(surround.right, -0.5f);
  for (int panning : {0, 128, 255}) {
    const VOICE_GAINS mono = TargetGains(1.0f, 255, panning, SF_SURROUND, false);
    EXPECT_EQ(mono.left, 1.0f) << panning;
  }
}

// Each side's power follows the panning: the middle gives sqrt(1/2), hard
// left all of it, and the law is chosen by the voice's flag alone.
TEST(MixerMath, SquareRootPanLaw) {
  // Panning counts in 256ths: 255 leaves the left side sqrt(1/256) = 0.0625 and gives the right
  // sqrt(255/256), so hard right is not quite silent on the left, while 0 is exactly silent on the
  // right.
  const struct {
    int panning;
    float left, right;
  } cases[] = {{0, 1.0f, 0.0f}, {128, 0.70710677f, 0.70710677f}, {255, 0.0625f, 0.99804496f}};
  for (const auto& c : cases) {
    const VOICE_GAINS gains = TargetGains(1.0f, 255, c.panning, SF_SQUARE_ROOT_PAN, true);
    EXPECT_FLOAT_EQ(gains.left, c.left) << c.panning;
    EXPECT_FLOAT_EQ(gains.right, c.right) << c.panning;
  }
  // Volume 51 of 255 is 0.2, times the master gain of 2 gives 0.4. Panning 64 is a quarter of the
  // way, so the sides take sqrt(3/4) and sqrt(1/4) of it.
  const VOICE_GAINS half = TargetGains(2.0f, 51, 64, SF_SQUARE_ROOT_PAN, true);
  EXPECT_FLOAT_EQ(half.left, 0.4f * 0.8660254f);
  EXPECT_FLOAT_EQ(half.right, 0.4f * 0.5f);
  EXPECT_EQ(TargetGains(1.0f, 255, 128, SF_SQUARE_ROOT_PAN, false).left, 1.0f);
}

// The ramp keeps about the same duration at every rate here, 128 / 44100 or 23 / 8000 seconds,
// both near 2.9 ms. At a very low rate it comes out as 0 frames, so 0 is a valid result.
TEST(MixerMath, RampLength) {
  EXPECT_EQ(RampFrames(44100), 128);
  EXPECT_EQ(RampFrames(8000), 23);
  EXPECT_EQ(RampFrames(343), 0);
}

TEST(MixerMath, FilterIsOffOnlyAtFullCutoffWithoutResonance) {
  EXPECT_FALSE(FilterEnabled(127, 0));
  EXPECT_TRUE(FilterEnabled(127, 10));
  EXPECT_TRUE(FilterEnabled(126, 0));
  // With a = 1 and no feedback the output equals the input, so using these values changes nothing.
  const FILTER_COEFFICIENTS off = FilterCoefficients(127, 0, 44100);
  EXPECT_EQ(off.a, 1.0f);
  EXPECT_EQ(off.b, 0.0f);
  EXPECT_EQ(off.c, 0.0f);
}

TEST(MixerMath, FilterPassesDcAndIsStable) {
  // Whatever the settings, a + b + c = 1 (unit gain at DC) and the poles
  // stay inside the unit circle (|c| < 1, |b| < 1 - c).
  for (int cutoff : {0, 40, 90, 126, 127}) {
    for (int resonance : {0, 10, 64, 127}) {
      for (uint32_t rate : {8000u, 44100u, 88200u}) {
        if (!FilterEnabled(cutoff, resonance)) continue;
        const FILTER_COEFFICIENTS f = FilterCoefficients(cutoff, resonance, rate);
        // A steady input x settles at a * x / (1 - b - c), which is x only when the three add up
        // to 1.
        EXPECT_NEAR(f.a + f.b + f.c, 1.0f, 1e-5f) << cutoff << "/" << resonance;
        EXPECT_LT(std::fabs(f.c), 1.0f) << cutoff << "/" << resonance << " at " << rate;
        EXPECT_LT(std::fabs(f.b), 1.0f - f.c) << cutoff << "/" << resonance << " at " << rate;
      }
    }
  }
}

TEST(OutputConvert, SixteenBitRoundsToEvenClipsAndIsLittleEndian) {
  const float inf = std::numeric_limits<float>::infinity();
  // Every NaN, quiet or signalling, clips to the top.
  const float quiet = std::numeric_limits<float>::quiet_NaN();
  const float signalling = std::numeric_limits<float>::signaling_NaN();
  // Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and -2.5 gives -2. 32767.4 rounds to
  // the limit without needing the clip.
  const std::vector<float> in = {40000.0f, -40000.0f, 0.5f, 1.5f,   -2.5f,     32767.4f,
                                 -0.5f,    1000.0f,   inf,  -inf,   quiet,     signalling};
  const std::vector<int> want = {32767, -32768, 0,     2,      -2,    32767,
                                 0,     1000,   32767, -32768, 32767, 32767};
  std::vector<uint8_t> out(2 * in.size());
  ConvertTo16Bit(in.data(), static_cast<uint32_t>(in.size()), out.data());
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(static_cast<int16_t>(out[2 * i] | (out[2 * i + 1] << 8)), want[i]) << in[i];
  }
  EXPECT_EQ(out[14], 0xE8);  // 1000 = 03E8h, low byte first
  EXPECT_EQ(out[15], 0x03);
}

TEST(OutputConvert, EightBitIsUnsignedAround128) {
  const std::vector<float> in = {0.0f, 200.0f, -200.0f, 0.5f, 1.5f, -127.5f, 127.0f,
                                 std::numeric_limits<float>::signaling_NaN()};
  // Rounding comes before the offset of 128: 1.5 becomes 2, then 130, and -127.5 goes to the even
  // -128, then 0.
  const std::vector<int> want = {128, 255, 0, 128, 130, 0, 255, 255};
  std::vector<uint8_t> out(in.size());
  ConvertTo8Bit(in.data(), static_cast<uint32_t>(in.size()), out.data());
  for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], want[i]) << in[i];
}

using Converter = void (*)(const float*, uint32_t, uint8_t*);

struct PACKED_FORM {
  const char* name;
  Converter to16Bit;
  Converter to8Bit;
};

// What the player runs, and each instruction set's form this CPU has.
std::vector<PACKED_FORM> PackedForms() {
  // The chosen form is listed unconditionally, so the comparison has something to run even where
  // the packed forms are not built.
  std::vector<PACKED_FORM> forms = {{"chosen", ConvertTo16Bit, ConvertTo8Bit}};
#if TARVEX_PACKED_OUTPUT
  forms.push_back({"sse2", ConvertTo16BitSse2, ConvertTo8BitSse2});
  // AVX2 instructions fault on a CPU that lacks them, so this form is listed only after the check.
  if (CpuHasAvx2()) forms.push_back({"avx2", ConvertTo16BitAvx2, ConvertTo8BitAvx2});
#endif
  return forms;
}

// The packed forms must give the scalar form's bytes for every kind of
// float: a sweep across all bit patterns (NaNs, infinities, denormals and
// both zeros included), ties at every rounding step, and every length, so
// that the packed blocks and the values after them are both checked.
TEST(OutputConvert, PackedFormsMatchTheScalarFormForEveryFloat) {
  std::vector<float> in;
  // The counter is 64 bits wide because a 32-bit one would wrap and never pass 0xFFFFFFFF. The odd
  // step makes the low mantissa bits vary too, over about a million patterns.
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) {
    const auto pattern = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    in.push_back(value);
  }
  // Halves of this size and steps of 1 are exact in a float, so each value stays a true tie, and
  // the range runs past both 16-bit limits.
  for (float tie = -33000.5f; tie <= 33000.5f; tie += 1.0f) in.push_back(tie);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            -0.0f, 127.5f, -128.5f, 32767.5f, -32768.5f};
  in.insert(in.end(), std::begin(specials), std::end(specials));

  const auto count = static_cast<uint32_t>(in.size());
  std::vector<uint8_t> want16(2 * in.size());
  std::vector<uint8_t> want8(in.size());
  ConvertTo16BitScalar(in.data(), count, want16.data());
  ConvertTo8BitScalar(in.data(), count, want8.data());
  for (const PACKED_FORM& form : PackedForms()) {
    std::vector<uint8_t> got(2 * in.size());
    form.to16Bit(in.data(), count, got.data());
    EXPECT_TRUE(want16 == got) << form.name << ", 16-bit";
    form.to8Bit(in.data(), count, got.data());
    // Only the first half of the buffer belongs to the 8-bit result; the rest still holds 16-bit
    // output, so the comparison stops at the end of want8.
    EXPECT_TRUE(std::equal(want8.begin(), want8.end(), got.begin())) << form.name << ", 8-bit";

    for (uint32_t length = 0; length <= 72; ++length) {
      // The extra byte holds a marker, so a packed form that writes beyond its length differs from
      // the scalar buffer, even at length 0.
      std::vector<uint8_t> scalar(2 * length + 1, 0xAA);
      std::vector<uint8_t> packed(2 * length + 1, 0xAA);
      ConvertTo16BitScalar(in.data() + 1000, length, scalar.data());
      form.to16Bit(in.data() + 1000, length, packed.data());
      EXPECT_TRUE(scalar == packed) << form.name << ", 16-bit, " << length << " values";
      // The buffers are reused without clearing: after the 8-bit pass their tails must still hold
      // the equal 16-bit bytes, which exposes a block store that runs past length.
      ConvertTo8BitScalar(in.data() + 1000, length, scalar.data());
      form.to8Bit(in.data() + 1000, length, packed.data());
      EXPECT_TRUE(scalar == packed) << form.name << ", 8-bit, " << length << " values";
    }
  }
}

TEST(OutputConvert, PeakIsTheLargestMagnitude) {
  const std::vector<float> in = {3.0f, -7.5f, 2.0f};
  // The last argument is the peak so far: -7.5 counts by magnitude and beats 0, while an earlier 9
  // survives, so a peak can be carried from one buffer to the next.
  EXPECT_EQ(MeasurePeak(in.data(), 3, 0.0f), 7.5f);
  EXPECT_EQ(MeasurePeak(in.data(), 3, 9.0f), 9.0f);
}

}  // namespace
