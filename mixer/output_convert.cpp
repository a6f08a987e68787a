#include "mixer/output_convert.h"

#include <cmath>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define TARVEX_SSE2_OUTPUT 1
#else
#define TARVEX_SSE2_OUTPUT 0
#endif

namespace {

// Clipping first keeps the conversion defined for any float and does not
// change the rounded result. Written as comparisons, every NaN, quiet or
// signalling, clips to the upper limit on every compiler (a library fmin
// lets a signalling NaN through, an inlined one does not).
inline long RoundClipped(float value, float low, float high) {
  const float below = value < high ? value : high;
  return std::lrintf(below > low ? below : low);
}

#if TARVEX_SSE2_OUTPUT
// The same clip and rounding four values at a time. minps returns its
// second operand when either is NaN, so a NaN clips to the upper limit;
// cvtps2dq rounds in the current mode as lrintf does.
inline __m128i RoundClipped4(const float* values, __m128 low, __m128 high) {
  return _mm_cvtps_epi32(_mm_max_ps(_mm_min_ps(_mm_loadu_ps(values), high), low));
}

// Eight values rounded and clipped, as eight 16-bit words.
inline __m128i RoundClipped8(const float* values, __m128 low, __m128 high) {
  return _mm_packs_epi32(RoundClipped4(values, low, high), RoundClipped4(values + 4, low, high));
}
#endif

}  // namespace

void ConvertTo16BitScalar(const float* values, uint32_t count, uint8_t* output) {
  for (uint32_t i = 0; i < count; ++i) {
    const auto sample = static_cast<uint16_t>(RoundClipped(values[i], -32768.0f, 32767.0f));
    output[2 * i] = static_cast<uint8_t>(sample & 0xFF);
    output[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
  }
}

void ConvertTo8BitScalar(const float* values, uint32_t count, uint8_t* output) {
  for (uint32_t i = 0; i < count; ++i) {
    output[i] = static_cast<uint8_t>(RoundClipped(values[i], -128.0f, 127.0f) + 128);
  }
}

void ConvertTo16Bit(const float* values, uint32_t count, uint8_t* output) {
  uint32_t i = 0;
#if TARVEX_SSE2_OUTPUT
  // x86 stores little-endian, the output's byte order.
  const __m128 low = _mm_set1_ps(-32768.0f);
  const __m128 high = _mm_set1_ps(32767.0f);
  for (; i + 8 <= count; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 2 * i),
                     RoundClipped8(values + i, low, high));
  }
#endif
  ConvertTo16BitScalar(values + i, count - i, output + 2 * i);
}

void ConvertTo8Bit(const float* values, uint32_t count, uint8_t* output) {
  uint32_t i = 0;
#if TARVEX_SSE2_OUTPUT
  const __m128 low = _mm_set1_ps(-128.0f);
  const __m128 high = _mm_set1_ps(127.0f);
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = _mm_packs_epi16(RoundClipped8(values + i, low, high),
                                          RoundClipped8(values + i + 8, low, high));
    // Signed bytes plus 128 are the bytes with the top bit flipped.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i),
                     _mm_xor_si128(bytes, _mm_set1_epi8(-128)));
  }
#endif
  ConvertTo8BitScalar(values + i, count - i, output + i);
}

float MeasurePeak(const float* values, uint32_t count, float peak) {
  for (uint32_t i = 0; i < count; ++i) {
    const float magnitude = std::fabs(values[i]);
    if (magnitude > peak) peak = magnitude;
  }
  return peak;
}
