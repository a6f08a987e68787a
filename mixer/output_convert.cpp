#include "mixer/output_convert.h"

#include <cmath>

namespace {

// Clipping first keeps the conversion defined for any float (NaN included:
// fminf returns the number) and does not change the rounded result.
inline long RoundClipped(float value, float low, float high) {
  return std::lrintf(std::fmax(std::fmin(value, high), low));
}

}  // namespace

void ConvertTo16Bit(const float* values, uint32_t count, uint8_t* output) {
  for (uint32_t i = 0; i < count; ++i) {
    const auto sample = static_cast<uint16_t>(RoundClipped(values[i], -32768.0f, 32767.0f));
    output[2 * i] = static_cast<uint8_t>(sample & 0xFF);
    output[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
  }
}

void ConvertTo8Bit(const float* values, uint32_t count, uint8_t* output) {
  for (uint32_t i = 0; i < count; ++i) {
    output[i] = static_cast<uint8_t>(RoundClipped(values[i], -128.0f, 127.0f) + 128);
  }
}

float MeasurePeak(const float* values, uint32_t count, float peak) {
  for (uint32_t i = 0; i < count; ++i) {
    const float magnitude = std::fabs(values[i]);
    if (magnitude > peak) peak = magnitude;
  }
  return peak;
}
