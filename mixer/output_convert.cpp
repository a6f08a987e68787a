#include "mixer/output_convert.h"

#include <cmath>

#if TARVEX_PACKED_OUTPUT
#include <emmintrin.h>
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

#if TARVEX_PACKED_OUTPUT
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

#if TARVEX_PACKED_OUTPUT

// x86 stores little-endian, the output's byte order.
void ConvertTo16BitSse2(const float* values, uint32_t count, uint8_t* output) {
  const __m128 low = _mm_set1_ps(-32768.0f);
  const __m128 high = _mm_set1_ps(32767.0f);
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 2 * i),
                     RoundClipped8(values + i, low, high));
  }
  ConvertTo16BitScalar(values + i, count - i, output + 2 * i);
}

void ConvertTo8BitSse2(const float* values, uint32_t count, uint8_t* output) {
  const __m128 low = _mm_set1_ps(-128.0f);
  const __m128 high = _mm_set1_ps(127.0f);
  uint32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = _mm_packs_epi16(RoundClipped8(values + i, low, high),
                                          RoundClipped8(values + i + 8, low, high));
    // Signed bytes plus 128 are the bytes with the top bit flipped.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i),
                     _mm_xor_si128(bytes, _mm_set1_epi8(-128)));
  }
  ConvertTo8BitScalar(values + i, count - i, output + i);
}

bool CpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

namespace {

struct CONVERTERS {
  void (*to16Bit)(const float*, uint32_t, uint8_t*);
  void (*to8Bit)(const float*, uint32_t, uint8_t*);
};

const CONVERTERS& Converters() {
  static const CONVERTERS converters =
      CpuHasAvx2() ? CONVERTERS{ConvertTo16BitAvx2, ConvertTo8BitAvx2}
                   : CONVERTERS{ConvertTo16BitSse2, ConvertTo8BitSse2};
  return converters;
}

}  // namespace

void ConvertTo16Bit(const float* values, uint32_t count, uint8_t* output) {
  Converters().to16Bit(values, count, output);
}

void ConvertTo8Bit(const float* values, uint32_t count, uint8_t* output) {
  Converters().to8Bit(values, count, output);
}

#else

void ConvertTo16Bit(const float* values, uint32_t count, uint8_t* output) {
  ConvertTo16BitScalar(values, count, output);
}

void ConvertTo8Bit(const float* values, uint32_t count, uint8_t* output) {
  ConvertTo8BitScalar(values, count, output);
}

#endif

float MeasurePeak(const float* values, uint32_t count, float peak) {
  for (uint32_t i = 0; i < count; ++i) {
    const float magnitude = std::fabs(values[i]);
    if (magnitude > peak) peak = magnitude;
  }
  return peak;
}
