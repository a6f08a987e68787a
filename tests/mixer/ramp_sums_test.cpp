// The ramp gains worked out a binade at a time must be the very floats of
// the frame-by-frame sums: across binade edges up and down, at ties, from
// and through zero, among subnormals and on into infinity.
#include "mixer/ramp_sums.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct RampCase {
  float left, stepLeft, right, stepRight;
  uint32_t count;
};

template <bool kStereo>
void ExpectSameAsSums(const RampCase& c) {
  constexpr uint32_t kChannels = kStereo ? 2 : 1;
  std::vector<float> want(kChannels * c.count + 1, -1.0f);
  std::vector<float> got(want);
  float left = c.left, right = c.right;
  for (uint32_t j = 0; j < c.count; ++j) {
    want[kChannels * j] = left;
    if (kStereo) want[2 * j + 1] = right;
    left += c.stepLeft;
    right += c.stepRight;
  }
  float gotLeft = c.left, gotRight = c.right;
  RampSums<kStereo>(gotLeft, gotRight, c.stepLeft, c.stepRight, c.count, got.data());
  const auto trace = testing::Message() << (kStereo ? "stereo" : "mono") << " from " << c.left
                                        << " by " << c.stepLeft << ", " << c.right << " by "
                                        << c.stepRight << ", " << c.count << " frames";
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i]))
        << trace << ": value " << i << " is " << got[i] << ", not " << want[i];
  }
  EXPECT_EQ(std::bit_cast<uint32_t>(gotLeft), std::bit_cast<uint32_t>(left)) << trace;
  if (kStereo) {
    EXPECT_EQ(std::bit_cast<uint32_t>(gotRight), std::bit_cast<uint32_t>(right)) << trace;
  }
}

void ExpectBoth(const RampCase& c) {
  ExpectSameAsSums<false>(c);
  ExpectSameAsSums<true>(c);
  ExpectSameAsSums<true>({c.right, c.stepRight, c.left, c.stepLeft, c.count});
}

TEST(RampSums, MeetTheFrameByFrameSumsAtEveryEdge) {
  const float unit = std::ldexp(1.0f, -23);  // the spacing just above 1
  const float odd = std::nextafter(1.0f, 2.0f);
  std::vector<RampCase> cases = {
      {0.0f, 0.37f / 128, 0.37f, -0.37f / 128, 128},  // from and to silence
      {0.01f, -0.0003f, 0.25f, 0.5f / 128, 300},      // through zero; onto 0.5 and 1
      {-0.5f, 0.4f / 128, -0.001f, -0.3f / 128, 128},  // negative gains
      {0.5f, 1e-12f, odd, unit / 2, 100},             // too small to move; a tie that stays
      {1e-39f, 1e-41f, 0.0f, FLT_TRUE_MIN, 200},      // subnormals, into normal floats
      {FLT_MAX / 2, FLT_MAX / 8, 1.0f, NAN, 20},      // on into infinity; NaN
      {1.0f, 0.0f, -0.0f, 0.0f, 50},
      {0.2f, 0.3f / 128, 0.0f, 0.0f, 128},  // one side silent throughout
      {0.3f, 0.001f, 0.3f, -0.001f, 0},
      {0.3f, 0.001f, 0.3f, -0.001f, 1},
      {0.3f, 0.001f, 0.3f, -0.001f, 2},
      {0.3f, 0.001f, 0.3f, -0.001f, 3},
      {0.3f, 0.001f, 0.3f, -0.001f, 65535},
  };
  // Ties: steps of n and a half units, from even and odd patterns, up
  // across 2 and down across 1.
  for (int n = 0; n < 6; ++n) {
    const float tie = (static_cast<float>(n) + 0.5f) * unit;
    cases.push_back({2.0f - 20000 * unit, tie, odd, tie, 60000});
    cases.push_back({1.0f + 20000 * unit, -tie, 1.0f + 20001 * unit, -tie / 2, 60000});
    cases.push_back({odd, -tie, 1.0f + 3 * unit, tie * 4, 5000});
  }
  for (const RampCase& c : cases) ExpectBoth(c);
}

TEST(RampSums, MeetTheFrameByFrameSumsOnRandomRamps) {
  std::mt19937 random(20261220);
  auto gain = [&random]() {
    const float magnitude = std::ldexp(static_cast<float>(random() % 8388608 + 1) / 8388608.0f,
                                       static_cast<int>(random() % 40) - 36);
    return random() % 8 == 0 ? 0.0f : random() % 4 == 0 ? -magnitude : magnitude;
  };
  auto step = [&random, &gain](float from, uint32_t count) {
    switch (random() % 3) {
      case 0: return (gain() - from) / static_cast<float>(count == 0 ? 1 : count);
      case 1: {
        // A whole or half number of units of the gain's binade: ties.
        const int exponent = std::ilogb(from == 0.0f ? 1.0f : from) - 23;
        const float halves = static_cast<float>(static_cast<int>(random() % 41) - 20) * 0.5f;
        return std::ldexp(halves, exponent);
      }
      default: return from * std::ldexp(1.0f, -static_cast<int>(random() % 30));
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const uint32_t count = random() % 4 == 0 ? random() % 8 : random() % 400;
    RampCase c;
    c.left = gain();
    c.stepLeft = step(c.left, count);
    c.right = random() % 4 == 0 ? c.left : gain();
    c.stepRight = step(c.right, count);
    c.count = count;
    ExpectBoth(c);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
