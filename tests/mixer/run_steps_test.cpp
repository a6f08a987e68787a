// The whole steps of a run length must be the truncated division's on every
// quotient, above all on those that lie a few units in the last place from
// a whole number, where a product with the reciprocal alone truncates to
// the number below or above.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "mixer/run_steps.h"

namespace {

// The division's answer, or nothing where WholeSteps leaves it to the caller.
bool ByDivision(double distance, double step, int64_t& steps) {
  const double quotient = distance / step;
  if (!(std::fabs(quotient) < kAllWholeAbove)) return false;
  steps = static_cast<int64_t>(quotient);
  return true;
}

void ExpectSameAsDivision(double distance, double step) {
  int64_t expected = -1;
  int64_t actual = -1;
  const bool expectedTaken = ByDivision(distance, step, expected);
  const bool actualTaken = WholeSteps(distance, step, actual);
  ASSERT_EQ(actualTaken, expectedTaken) << distance << " / " << step;
  if (expectedTaken) {
    ASSERT_EQ(actual, expected) << std::hexfloat << distance << " / " << step;
  }
}

TEST(RunSteps, MatchTheDivisionNextToWholeNumbers) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> stepSize(1e-4, 64.0);
  long nearInteger = 0;
  for (int i = 0; i < 200000; ++i) {
    double step = stepSize(random);
    if (i % 3 == 0) step = std::ldexp(std::round(std::ldexp(step, 14)), -14);  // 18.14-like
    if (i % 2 == 0) step = -step;
    const auto n = static_cast<double>(random() % (i % 5 == 0 ? 4000000 : 200));
    // n steps, and the doubles around it: where the quotient rounds onto n
    // or just misses it.
    double distance = n * step;
    for (int k = 0; k < 4; ++k) distance = std::nextafter(distance, 0.0);
    for (int k = 0; k < 9; ++k) {
      ExpectSameAsDivision(distance, step);
      distance = std::nextafter(distance, distance < 0 ? -HUGE_VAL : HUGE_VAL);
      ++nearInteger;
    }
  }
  EXPECT_EQ(nearInteger, 1800000);
}

TEST(RunSteps, MatchTheDivisionOnPositionsAndEdges) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> position(-2e6, 2e6);
  std::uniform_real_distribution<double> stepSize(-40.0, 40.0);
  for (int i = 0; i < 200000; ++i) ExpectSameAsDivision(position(random), stepSize(random));

  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Quotients of 0 and of whole numbers, a reciprocal that overflows, and
  // the ends of the range that truncates exactly.
  const double edges[][2] = {
      {0.0, 1.0},
      {-0.0, 1.0},
      {0.5, -1.0},
      {-0.5, 1.0},
      {1.0, 1.0},
      {-1.0, 1.0},
      {3.0, 1e-300},
      {1e300, 1e-10},
      {inf, 1.0},
      {nan, 1.0},
      {1.0, inf},
      {1.0, 5e-324},
      {4503599627370495.0, 1.0},
      {4503599627370496.0, 1.0},
      {-4503599627370496.0, 1.0},
  };
  for (const auto& edge : edges) ExpectSameAsDivision(edge[0], edge[1]);
}

}  // namespace
