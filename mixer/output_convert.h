// The output edge of the mixer: float mix values to device bytes.
#pragma once

#include <cstdint>

// Rounds to nearest (ties to even), clips to -32768..32767 and stores each
// value as two bytes, low byte first, on any host. Runs the widest form this
// CPU has, chosen at the first call.
void ConvertTo16Bit(const float* values, uint32_t count, uint8_t* output);
// Rounds to nearest (ties to even), clips to -128..127 and stores each value
// plus 128 as an unsigned byte.
void ConvertTo8Bit(const float* values, uint32_t count, uint8_t* output);
// The same one value at a time: what other architectures run, and the
// reference for the packed forms.
void ConvertTo16BitScalar(const float* values, uint32_t count, uint8_t* output);
void ConvertTo8BitScalar(const float* values, uint32_t count, uint8_t* output);

#if defined(__x86_64__) && defined(__SSE2__)
#define TARVEX_PACKED_OUTPUT 1
// The packed forms, for the tests and benchmarks that compare them. The
// AVX2 ones may only be called on a CPU that has AVX2.
void ConvertTo16BitSse2(const float* values, uint32_t count, uint8_t* output);
void ConvertTo8BitSse2(const float* values, uint32_t count, uint8_t* output);
void ConvertTo16BitAvx2(const float* values, uint32_t count, uint8_t* output);
void ConvertTo8BitAvx2(const float* values, uint32_t count, uint8_t* output);
bool CpuHasAvx2();
#else
#define TARVEX_PACKED_OUTPUT 0
#endif

// The larger of peak and the largest absolute value.
float MeasurePeak(const float* values, uint32_t count, float peak);
