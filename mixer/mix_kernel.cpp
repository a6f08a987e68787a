// The scalar kernels: the reference for every other instruction set, and
// what runs on CPUs without one.
#include "mixer/mix_kernel.h"

#include <array>
#include <type_traits>
#include <utility>

namespace {

// Positions count frames in units of 1/16384: 40960 is frame 2 with fraction 8192, so 2.5.
constexpr int kFractionBits = 14;
constexpr int64_t kFractionMask = (1 << kFractionBits) - 1;

// Values come out on a 16-bit scale; 8-bit data is worth 256 times as much.
template <typename T, bool kInterpolate>
void Fetch(const T* source, uint32_t fraction, int64_t step, uint32_t frames, float* out) {
  // The run's data already points at the first whole frame, so only the fraction is carried in.
  // The position is 64-bit and signed, since a backward step takes it below zero.
  int64_t position = fraction;
  if constexpr (kInterpolate) {
#pragma GCC unroll 8
    for (uint32_t j = 0; j < frames; ++j) {
      // The shift rounds down and the mask stays non-negative, so backward runs need no case of
      // their own: position -4096 gives frame -1 and q 12288, which is -1 + 0.75 = -0.25.
      const T* at = source + (position >> kFractionBits);
      const int q = static_cast<int>(position & kFractionMask);
      const int x0 = at[0];
      const int x1 = at[1];  // may be a guard sample
      int value;
      if constexpr (sizeof(T) == 1) {
        // Scaling by 256 uses up 8 of the 14 fraction bits, hence the shift by 6: x0 = 10, x1 =
        // 11, q = 8192 gives 2560 + 128 = 2688, which is 10.5 * 256.
        value = x0 * 256 + (((x1 - x0) * q) >> 6);
      } else {
        // The widest 16-bit difference, 65535, times the largest q, 16383, still fits in a 32-bit
        // int.
        value = x0 + (((x1 - x0) * q) >> kFractionBits);
      }
      out[j] = static_cast<float>(value);
      position += step;
    }
  } else {
    for (uint32_t j = 0; j < frames; ++j) {
      const int x0 = source[position >> kFractionBits];
      out[j] = static_cast<float>(sizeof(T) == 1 ? x0 * 256 : x0);
      position += step;
    }
  }
}

// The recursion runs in double within a run; the history is kept as float
// between runs.
void FilterRun(float* values, uint32_t frames, MIXER_VOICE& voice) {
  const double a = voice.a;
  const double b = voice.b;
  const double c = voice.c;
  double y1 = voice.y1;
  double y2 = voice.y2;
#pragma GCC unroll 4
  for (uint32_t j = 0; j < frames; ++j) {
    const double y = a * values[j] + b * y1 + c * y2;
    // Only the stored value is rounded to float; the recursion goes on with the unrounded y.
    values[j] = static_cast<float>(y);
    y2 = y1;
    y1 = y;
  }
  // This rounding makes the output bits depend on where runs end, so FILTER_CHAIN has to round at
  // the same frames.
  voice.y1 = static_cast<float>(y1);
  voice.y2 = static_cast<float>(y2);
}

template <bool kRamp, bool kStereo>
void Add(const float* values, uint32_t frames, float* out, MIXER_VOICE& voice) {
  if constexpr (kRamp) {
    float left = voice.currentLeft;
    float right = voice.currentRight;
    const float stepLeft = voice.gainStepLeft;
    const float stepRight = voice.gainStepRight;
    for (uint32_t j = 0; j < frames; ++j) {
      if constexpr (kStereo) {
        out[2 * j] += values[j] * left;
        out[2 * j + 1] += values[j] * right;
      } else {
        out[j] += values[j] * left;
      }
      left += stepLeft;
      // Advanced in mono too, where it scales nothing, matching currentRight, which moves on in
      // both layouts.
      right += stepRight;
    }
    // From the step, not the running sum, so runs of any length agree.
    const float count = static_cast<float>(frames);
    voice.currentLeft = voice.currentLeft + count * stepLeft;
    voice.currentRight = voice.currentRight + count * stepRight;
  } else {
    // Outside a ramp the target gains apply directly, and the voice's current gains are neither
    // read nor changed.
    const float left = voice.targetLeft;
    const float right = voice.targetRight;
    for (uint32_t j = 0; j < frames; ++j) {
      if constexpr (kStereo) {
        out[2 * j] += values[j] * left;
        out[2 * j + 1] += values[j] * right;
      } else {
        out[j] += values[j] * left;
      }
    }
  }
}

template <typename T, bool kInterpolate, bool kFilter, bool kRamp, bool kStereo>
void MixRun(const MIX_RUN& run, MIXER_VOICE& voice) {
  Fetch<T, kInterpolate>(static_cast<const T*>(run.data), run.fraction, run.step, run.frames,
                         run.scratch);
  // Filters scratch in place, so it has to sit between the fetch that fills it and the add that
  // reads it.
  if constexpr (kFilter) FilterRun(run.scratch, run.frames, voice);
  Add<kRamp, kStereo>(run.scratch, run.frames, run.output, voice);
}

template <typename T, bool kInterpolate>
void FetchRun(const MIX_RUN& run, MIXER_VOICE& /*voice*/) {
  Fetch<T, kInterpolate>(static_cast<const T*>(run.data), run.fraction, run.step, run.frames,
                         run.scratch);
}

template <bool kRamp, bool kStereo>
void AddRun(const MIX_RUN& run, MIXER_VOICE& voice) {
  Add<kRamp, kStereo>(run.scratch, run.frames, run.output, voice);
}

// Turns the variant's bits into template arguments: 19 = 16 + 2 + 1 is stereo, interpolated,
// 16-bit, without filter or ramp. Variants differing only in bits a part ignores get the same
// function.
template <KERNEL_PART kPart, unsigned kVariant>
constexpr MixKernel KernelFor() {
  using Sample = std::conditional_t<(kVariant & KERNEL_16BIT) != 0, int16_t, int8_t>;
  constexpr bool kInterpolate = (kVariant & KERNEL_INTERPOLATE) != 0;
  constexpr bool kRamp = (kVariant & KERNEL_RAMP) != 0;
  constexpr bool kStereo = (kVariant & KERNEL_STEREO) != 0;
  if constexpr (kPart == KERNEL_FETCH) {
    return &FetchRun<Sample, kInterpolate>;
  } else if constexpr (kPart == KERNEL_ADD) {
    return &AddRun<kRamp, kStereo>;
  } else {
    return &MixRun<Sample, kInterpolate, (kVariant & KERNEL_FILTER) != 0, kRamp, kStereo>;
  }
}

template <KERNEL_PART kPart, std::size_t... kVariants>
constexpr std::array<MixKernel, KERNEL_VARIANTS> BuildKernelTable(
    std::index_sequence<kVariants...>) {
  return {KernelFor<kPart, kVariants>()...};
}

// Indexed by part, so the rows must keep the order of KERNEL_PART.
constexpr std::array<std::array<MixKernel, KERNEL_VARIANTS>, KERNEL_PARTS> kKernels = {
    BuildKernelTable<KERNEL_WHOLE>(std::make_index_sequence<KERNEL_VARIANTS>()),
    BuildKernelTable<KERNEL_FETCH>(std::make_index_sequence<KERNEL_VARIANTS>()),
    BuildKernelTable<KERNEL_ADD>(std::make_index_sequence<KERNEL_VARIANTS>()),
};

}  // namespace

const MixKernel* ScalarMixKernels(KERNEL_PART part) {
  return part < KERNEL_PARTS ? kKernels[part].data() : nullptr;
}
