// Whole steps in a distance, for the run lengths: every run of a voice waits
// on this quotient of the one before, so it is worked out in a way the
// processor can mostly run ahead of the chain.
#pragma once

#include <cmath>
#include <cstdint>

// Doubles of this magnitude and more are all whole numbers.
constexpr double kAllWholeAbove = 4503599627370496.0;  // 2^52

// trunc(distance / step), truncating the correctly rounded quotient, into
// `steps`; false (and `steps` untouched) when that quotient is NaN or of
// 2^52 or more in magnitude, where the caller decides.
//
// The step's reciprocal depends on the step alone, so it is ready before the
// distance is, and a multiply takes the division's place on the chain. The
// product lies within 2 units in the last place (2^-52 of it) of the exact
// quotient and the division's result within 1: where no whole number lies
// within eight of them, both truncate alike. The division settles the rest.
inline bool WholeSteps(double distance, double step, int64_t& steps) {
  constexpr double kMargin = 1.0 / 1125899906842624.0;  // 2^-50
  const double estimate = distance * (1.0 / step);
  if (std::fabs(estimate) < kAllWholeAbove) {
    const auto whole = static_cast<int64_t>(estimate);
    // Exact: whole and estimate are within a factor of two of each other.
    const double rest = std::fabs(estimate - static_cast<double>(whole));
    const double margin = std::fabs(estimate) * kMargin;
    if (rest > margin && 1.0 - rest > margin) {
      steps = whole;
      return true;
    }
  }
  const double quotient = distance / step;
  if (!(std::fabs(quotient) < kAllWholeAbove)) return false;
  steps = static_cast<int64_t>(quotient);
  return true;
}
