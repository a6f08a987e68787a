// The kernels for SSE2, the x86-64 baseline: the pairs of sample values are
// loaded frame by frame, everything else is done four frames at a time.
#include "mixer/mix_kernel_sets.h"

#if TARVEX_X86_KERNELS

#include <emmintrin.h>

#include "mixer/mix_kernel_vector.h"

namespace {

struct SSE2_LANES {
  static constexpr uint32_t kLanes = 4;
  static constexpr bool kHasWindow = false;
  using Int = __m128i;
  using Float = __m128;
  struct Walk {
    int32_t step;
    Int stepLanes;  // 0, 1, 2, 3 steps
    Int groupStep;  // 4 steps in every lane
  };

  static Walk MakeWalk(int32_t step) {
    return Walk{step, _mm_setr_epi32(0, step, LanePosition(0, step, 2), LanePosition(0, step, 3)),
                _mm_set1_epi32(LanePosition(0, step, 4))};
  }
  // The positions of a group's frames, of the next group's, and of a run's
  // last frames (the lanes after the `valid` ones repeat the last).
  static Int GroupLanes(const Walk& walk, int32_t first, FETCH_PATH /*path*/) {
    return _mm_add_epi32(_mm_set1_epi32(first), walk.stepLanes);
  }
  static Int NextGroup(Int lanes, const Walk& walk) { return _mm_add_epi32(lanes, walk.groupStep); }
  static Int TailLanes(const Walk& walk, int32_t first, uint32_t valid) {
    int32_t positions[kLanes];
    for (uint32_t j = 0; j < kLanes; ++j) {
      positions[j] = LanePosition(first, walk.step, j < valid ? j : valid - 1);
    }
    return _mm_setr_epi32(positions[0], positions[1], positions[2], positions[3]);
  }
  static Float Set1(float value) { return _mm_set1_ps(value); }
  static Float Interleave(float left, float right) {
    const __m128 pair = _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right));
    return _mm_movelh_ps(pair, pair);
  }
  static Float Load(const float* from) { return _mm_loadu_ps(from); }
  static void Store(float* to, Float values) { _mm_storeu_ps(to, values); }

  // The values of the frames at the positions `fixed` (from GroupLanes or
  // TailLanes), the first of them at `first`. In a tail only the first
  // `valid` lanes are frames of the run, and the others repeat the last of
  // them, so that nothing outside the run is read.
  template <typename T, bool kInterpolate, bool kTail>
  KERNEL_INLINE static Float Fetch(const T* data, const Walk& walk, int32_t first, Int fixed,
                                   uint32_t valid, FETCH_PATH /*path: no window here*/) {
    int32_t pairs[kLanes];
    for (uint32_t j = 0; j < kLanes; ++j) {
      const uint32_t frame = kTail && j >= valid ? valid - 1 : j;
      // x0 and x1 (and, for 8-bit data, two bytes after them).
      const int32_t position = LanePosition(first, walk.step, frame);
      std::memcpy(&pairs[j], data + (position >> kFractionBits), sizeof(int32_t));
    }
    // Built from registers: a load of what was just stored would stall.
    Int words = _mm_setr_epi32(pairs[0], pairs[1], pairs[2], pairs[3]);
    if constexpr (sizeof(T) == 1) {
      // Bytes x0 and x1 become the 16-bit words x0 * 256 and x1 * 256.
      words = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(words, _mm_set1_epi32(0xFF)), 8),
                           _mm_slli_epi32(_mm_and_si128(words, _mm_set1_epi32(0xFF00)), 16));
    }
    Int value;
    if constexpr (kInterpolate) {
      const Int q = _mm_and_si128(fixed, _mm_set1_epi32((1 << kFractionBits) - 1));
      const Int weights =
          _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(1 << kFractionBits), q), _mm_slli_epi32(q, 16));
      value = _mm_srai_epi32(_mm_madd_epi16(words, weights), kFractionBits);
    } else {
      value = _mm_srai_epi32(_mm_slli_epi32(words, 16), 16);
    }
    return _mm_cvtepi32_ps(value);
  }

  static void AddMono(float* out, Float values, Float gains) {
    _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(values, gains)));
  }

  static void AddStereo(float* out, Float values, Float gains0, Float gains1) {
    const Float low = _mm_unpacklo_ps(values, values);
    const Float high = _mm_unpackhi_ps(values, values);
    _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(low, gains0)));
    _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_mul_ps(high, gains1)));
  }
};

constexpr std::array<std::array<MixKernel, KERNEL_VARIANTS>, KERNEL_PARTS> kSse2Kernels =
    VectorKernelTables<SSE2_LANES>(std::make_index_sequence<KERNEL_VARIANTS>());

}  // namespace

const MixKernel* Sse2MixKernels(KERNEL_PART part) {
  return part < KERNEL_PARTS ? kSse2Kernels[part].data() : nullptr;
}

#endif
