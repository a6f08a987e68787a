// The output edge of the mixer: float mix values to device bytes.
#pragma once

#include <cstdint>

// Rounds to nearest (ties to even), clips to -32768..32767 and stores each
// value as two bytes, low byte first, on any host.
void ConvertTo16Bit(const float* values, uint32_t count, uint8_t* output);
// Rounds to nearest (ties to even), clips to -128..127 and stores each value
// plus 128 as an unsigned byte.
void ConvertTo8Bit(const float* values, uint32_t count, uint8_t* output);
// The same one value at a time: what other architectures run, and the
// reference for the vector forms.
void ConvertTo16BitScalar(const float* values, uint32_t count, uint8_t* output);
void ConvertTo8BitScalar(const float* values, uint32_t count, uint8_t* output);
// The larger of peak and the largest absolute value.
float MeasurePeak(const float* values, uint32_t count, float peak);
