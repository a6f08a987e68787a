// The output conversion sixteen values at a time, for CPUs with AVX2 (see
// output_convert.cpp); the same clip and rounding as the narrower forms.
#include "mixer/output_convert.h"

#if TARVEX_PACKED_OUTPUT

#include <immintrin.h>

namespace {

__attribute__((target("avx2"))) inline __m256i RoundClipped(const float* values, __m256 low,
                                                            __m256 high) {
  // vminps gives its second operand when either is NaN: a NaN clips high.
  return _mm256_cvtps_epi32(_mm256_max_ps(_mm256_min_ps(_mm256_loadu_ps(values), high), low));
}

// Sixteen values as sixteen 16-bit words in order: the packs work within
// each 128-bit half, so the middle quarters change places after it.
__attribute__((target("avx2"))) inline __m256i RoundClipped16(const float* values, __m256 low,
                                                              __m256 high) {
  const __m256i words = _mm256_packs_epi32(RoundClipped(values, low, high),
                                           RoundClipped(values + 8, low, high));
  return _mm256_permute4x64_epi64(words, 0xD8);
}

}  // namespace

__attribute__((target("avx2"))) void ConvertTo16BitAvx2(const float* values, uint32_t count,
                                                        uint8_t* output) {
  const __m256 low = _mm256_set1_ps(-32768.0f);
  const __m256 high = _mm256_set1_ps(32767.0f);
  uint32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + 2 * i),
                        RoundClipped16(values + i, low, high));
  }
  ConvertTo16BitSse2(values + i, count - i, output + 2 * i);
}

__attribute__((target("avx2"))) void ConvertTo8BitAvx2(const float* values, uint32_t count,
                                                       uint8_t* output) {
  const __m256 low = _mm256_set1_ps(-128.0f);
  const __m256 high = _mm256_set1_ps(127.0f);
  uint32_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i bytes = _mm256_packs_epi16(RoundClipped16(values + i, low, high),
                                             RoundClipped16(values + i + 16, low, high));
    // Signed bytes plus 128 are the bytes with the top bit flipped; the
    // in-half pack leaves the 64-bit quarters in the order 0, 2, 1, 3.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + i),
                        _mm256_xor_si256(_mm256_permute4x64_epi64(bytes, 0xD8),
                                         _mm256_set1_epi8(-128)));
  }
  ConvertTo8BitSse2(values + i, count - i, output + i);
}

#endif
