/*
 * Converts decibels to an amplitude factor, 20 dB being tenfold, and scales values in place.
 */
#include "mixer/output_gain.h"

#include <cmath>

float GainFactor(double decibels) {
  if (decibels == 0.0) return 1.0f;
  return static_cast<float>(std::pow(10.0, decibels / 20.0));
}

void ScaleValues(float* values, uint32_t count, float gain) {
  for (uint32_t i = 0; i < count; ++i) values[i] *= gain;
}
