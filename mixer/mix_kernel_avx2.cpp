// The kernels for AVX2, eight frames at a time. With small steps each half
// of eight frames reads inside one 16-byte window of the sample and a byte
// shuffle picks the pairs; steps up to three times as long read a window
// for every two frames, and only longer ones gather the pairs.
// Only reached on a CPU that has AVX2 (see mix_dispatch.cpp); the rest of
// the build stays at the baseline. FMA is left off on purpose: a fused
// multiply-add would round differently from the reference.
#include "mixer/mix_kernel_sets.h"

#if TARVEX_X86_KERNELS

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "mixer/mix_kernel_vector.h"

namespace {

struct AVX2_LANES {
  static constexpr uint32_t kLanes = 8;
  static constexpr bool kHasWindow = true;
  using Int = __m256i;
  using Float = __m256;
  struct Walk {
    int32_t step;
    Int stepLanes;        // 0 .. 7 steps
    Int stereoStepLanes;  // the same in stereo order: 0, 1, 4, 5, 2, 3, 6, 7 steps
    Int groupStep;        // 8 steps in every lane
    // Byte shuffles that give every lane the whole frame its window starts
    // at: the lowest frame of its half, or of its pair of lanes (the first
    // forwards, the last backwards). One shuffle, whichever the direction.
    Int windowStart;
    Int pairStart;
  };

  static Int LaneNumbers() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
  static Walk MakeWalk(int32_t step) {
    const Int steps = _mm256_set1_epi32(step);
    const bool forward = step >= 0;
    return Walk{step,
                _mm256_mullo_epi32(LaneNumbers(), steps),
                _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7), steps),
                _mm256_set1_epi32(8 * step),
                LaneBytes(forward ? 0x00000000 : 0x03030303, forward ? 0x00000000 : 0x03030303),
                LaneBytes(forward ? 0x00000000 : 0x01010101, forward ? 0x02020202 : 0x03030303)};
  }

  // The control that copies, in each half, lane `low` into lanes 0 and 1
  // and lane `high` into lanes 2 and 3; given as each lane's number in all
  // four bytes.
  static Int LaneBytes(int32_t low, int32_t high) {
    const Int lanes = _mm256_setr_epi32(low, low, high, high, low, low, high, high);
    return _mm256_add_epi8(_mm256_slli_epi32(lanes, 2), _mm256_set1_epi32(0x03020100));
  }

  // The positions of a whole group's frames, in the lanes' order for `path`.
  static Int GroupLanes(const Walk& walk, int32_t first, FETCH_PATH path) {
    const Int lanes = path == FETCH_STEREO_WINDOW ? walk.stereoStepLanes : walk.stepLanes;
    return _mm256_add_epi32(_mm256_set1_epi32(first), lanes);
  }
  static Int NextGroup(Int lanes, const Walk& walk) {
    return _mm256_add_epi32(lanes, walk.groupStep);
  }
  // The positions of a run's last frames, fewer than a group; the lanes
  // after them repeat the last one.
  static Int TailLanes(const Walk& walk, int32_t first, uint32_t valid) {
    const Int frames =
        _mm256_min_epi32(LaneNumbers(), _mm256_set1_epi32(static_cast<int32_t>(valid - 1)));
    return _mm256_add_epi32(_mm256_set1_epi32(first),
                            _mm256_mullo_epi32(frames, _mm256_set1_epi32(walk.step)));
  }
  static Float Set1(float value) { return _mm256_set1_ps(value); }
  // In registers: built in memory, as compilers like to, the first loads of
  // a short run would wait on four stores that cannot be forwarded.
  static Float Interleave(float left, float right) {
    const __m128 pair = _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right));
    return _mm256_castpd_ps(_mm256_broadcastsd_pd(_mm_castps_pd(pair)));
  }
  static Float Load(const float* from) { return _mm256_loadu_ps(from); }
  static void Store(float* to, Float values) { _mm256_storeu_ps(to, values); }

  // Per 32-bit lane, the bytes that make the pair x0, x1 out of the sample
  // bytes at offset 0: 16-bit words as they are, 8-bit bytes as the high
  // halves of words (a control byte with its top bit set gives 0). Without
  // interpolation only x0 is needed, and it goes to the lane's top, where
  // one arithmetic shift sign-extends it (8-bit data as x0 * 256).
  template <typename T, bool kInterpolate>
  static Int PairBytes() {
    if constexpr (!kInterpolate) {
      if constexpr (sizeof(T) == 2) return _mm256_set1_epi32(static_cast<int32_t>(0x01008080u));
      return _mm256_set1_epi32(static_cast<int32_t>(0x00808080u));
    }
    if constexpr (sizeof(T) == 2) return _mm256_set1_epi32(0x03020100);
    return _mm256_set1_epi32(static_cast<int32_t>(0x01800080u));
  }

  // In every byte, the first byte of its 32-bit lane (byte shuffles work
  // within 16-byte halves).
  static Int LaneStarts() {
    return _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4,
                            4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  }

  // The lowest frame of a window for `frame`, kept inside the run.
  template <bool kTail>
  KERNEL_INLINE static uint32_t InRun(uint32_t frame, uint32_t valid) {
    if constexpr (kTail) return frame < valid ? frame : valid - 1;
    return frame;
  }

  // Two 16-byte windows of the sample, one to each 128-bit half, starting
  // at the whole frames of the run's frames low0 and low1.
  template <typename T>
  KERNEL_INLINE static Int Windows(const T* data, const Walk& walk, int32_t first, uint32_t low0,
                                   uint32_t low1) {
    const T* window0 = data + (LanePosition(first, walk.step, low0) >> kFractionBits);
    const T* window1 = data + (LanePosition(first, walk.step, low1) >> kFractionBits);
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(window0))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(window1)), 1);
  }

  // The byte shuffle that picks every lane's pair out of a window whose
  // first whole frame is that lane's `start`.
  template <typename T, bool kInterpolate>
  KERNEL_INLINE static Int PairControl(Int index, Int start) {
    Int offset = _mm256_sub_epi32(index, start);
    if constexpr (sizeof(T) == 2) offset = _mm256_add_epi32(offset, offset);
    // The byte offset into every byte of its lane, plus the pair's bytes.
    const Int spread = _mm256_shuffle_epi8(offset, LaneStarts());
    return _mm256_add_epi8(spread, PairBytes<T, kInterpolate>());
  }

  // The pair bytes of every lane, out of the two windows (one to each half)
  // at the frames low0 and low1, which are the lowest frames of each half.
  template <typename T, bool kInterpolate>
  KERNEL_INLINE static Int FromWindows(const T* data, const Walk& walk, int32_t first, Int index,
                                       uint32_t low0, uint32_t low1) {
    const Int window = Windows(data, walk, first, low0, low1);
    const Int start = _mm256_shuffle_epi8(index, walk.windowStart);
    return _mm256_shuffle_epi8(window, PairControl<T, kInterpolate>(index, start));
  }

  // The values of the frames at the positions `fixed` (from GroupLanes or,
  // for a tail, TailLanes), the first of them at `first`. In a tail only
  // the first `valid` lanes are frames of the run, and the others repeat
  // the last of them, so that nothing outside the run is read.
  template <typename T, bool kInterpolate, bool kTail>
  KERNEL_INLINE static Float Fetch(const T* data, const Walk& walk, int32_t first, Int fixed,
                                   uint32_t valid, FETCH_PATH path) {
    const Int index = _mm256_srai_epi32(fixed, kFractionBits);
    // Windows start at the lowest frame they serve: the first one
    // forwards, the last one backwards.
    const bool forward = walk.step >= 0;
    Int words;
    if (path == FETCH_STEREO_WINDOW) {
      // Never the last frames of a run: those come in their own order.
      words = FromWindows<T, kInterpolate>(data, walk, first, index, forward ? 0 : 5,
                                           forward ? 2 : 7);
    } else if (path == FETCH_WINDOW) {
      const uint32_t low = forward ? 0 : 3;
      words = FromWindows<T, kInterpolate>(data, walk, first, index, InRun<kTail>(low, valid),
                                           InRun<kTail>(low + 4, valid));
    } else if (path == FETCH_PAIRS) {
      // Frames 0, 1 and 4, 5 from one pair of windows, 2, 3 and 6, 7 from
      // the other: one shuffle control serves both, and a blend joins them.
      const uint32_t low = forward ? 0 : 1;
      const Int windows01 =
          Windows(data, walk, first, InRun<kTail>(low, valid), InRun<kTail>(low + 4, valid));
      const Int windows23 =
          Windows(data, walk, first, InRun<kTail>(low + 2, valid), InRun<kTail>(low + 6, valid));
      const Int start = _mm256_shuffle_epi8(index, walk.pairStart);
      const Int control = PairControl<T, kInterpolate>(index, start);
      words = _mm256_blend_epi32(_mm256_shuffle_epi8(windows01, control),
                                 _mm256_shuffle_epi8(windows23, control), 0xCC);
    } else {
      const auto* base = reinterpret_cast<const int*>(data);
      if constexpr (sizeof(T) == 2) {
        words = _mm256_i32gather_epi32(base, index, 2);
        if constexpr (!kInterpolate) words = _mm256_slli_epi32(words, 16);
      } else {
        // Bytes x0 and x1 lead each gathered lane.
        const Int lanePairs = _mm256_add_epi8(PairBytes<T, kInterpolate>(), LaneStarts());
        words = _mm256_shuffle_epi8(_mm256_i32gather_epi32(base, index, 1), lanePairs);
      }
    }
    Int value;
    if constexpr (kInterpolate) {
      const Int q = _mm256_and_si256(fixed, _mm256_set1_epi32((1 << kFractionBits) - 1));
      const Int weights = _mm256_or_si256(
          _mm256_sub_epi32(_mm256_set1_epi32(1 << kFractionBits), q), _mm256_slli_epi32(q, 16));
      value = _mm256_srai_epi32(_mm256_madd_epi16(words, weights), kFractionBits);
    } else {
      value = _mm256_srai_epi32(words, 16);
    }
    return _mm256_cvtepi32_ps(value);
  }

  static void AddMono(float* out, Float values, Float gains) {
    _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), _mm256_mul_ps(values, gains)));
  }

  // Values in stereo order (FETCH_STEREO_WINDOW): in each half, its first
  // two frames twice each, then its other two.
  static void AddStereoInOrder(float* out, Float values, Float gains0, Float gains1) {
    const Float first = _mm256_unpacklo_ps(values, values);
    const Float second = _mm256_unpackhi_ps(values, values);
    _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), _mm256_mul_ps(first, gains0)));
    _mm256_storeu_ps(out + 8,
                     _mm256_add_ps(_mm256_loadu_ps(out + 8), _mm256_mul_ps(second, gains1)));
  }

  static void AddStereo(float* out, Float values, Float gains0, Float gains1) {
    // Each value twice, for its left and right slots.
    const Float first = _mm256_permutevar8x32_ps(values, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    const Float second =
        _mm256_permutevar8x32_ps(values, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7));
    _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), _mm256_mul_ps(first, gains0)));
    _mm256_storeu_ps(out + 8,
                     _mm256_add_ps(_mm256_loadu_ps(out + 8), _mm256_mul_ps(second, gains1)));
  }
};

constexpr std::array<std::array<MixKernel, KERNEL_VARIANTS>, KERNEL_PARTS> kAvx2Kernels =
    VectorKernelTables<AVX2_LANES>(std::make_index_sequence<KERNEL_VARIANTS>());

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const MixKernel* Avx2MixKernels(KERNEL_PART part) {
  return part < KERNEL_PARTS ? kAvx2Kernels[part].data() : nullptr;
}

#endif
