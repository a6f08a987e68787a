// The vector kernels' common body over one instruction set's primitives V
// (groups of V::kLanes frames). Each instruction set's source file includes
// this inside its target region, so everything here has internal linkage:
// no copy built for one set may stand in for another's at link time.
//
// The arithmetic is the scalar reference's, lane by lane: the 18.14
// positions are added up in 32-bit lanes (runs that would not fit go to the
// reference), the interpolation x0 + ((x1 - x0) * q >> 14) is computed as
// (x0 * (16384 - q) + x1 * q) >> 14 with a multiply-add of 16-bit pairs
// (8-bit data enters as x * 256, which makes its >> 6 the same >> 14), and
// the gains are multiplied and added frame by frame in float as before.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "mixer/mix_kernel.h"
#include "mixer/ramp_sums.h"

// For the lane primitives, which are meant to melt into the loops that call
// them: a call for every group, which the compiler picks once Fetch has a
// few paths, costs more than the group's work.
#define KERNEL_INLINE __attribute__((always_inline))

namespace {

constexpr int kFractionBits = 14;
// Positions within a run, relative to its first whole frame, stay below
// this, so the lanes can hold them with room to spare.
constexpr int64_t kLanePositionLimit = int64_t{1} << 30;

// How a group reaches the pairs of sample values its frames read: four
// frames to a 16-byte window, two frames to a window, or one by one with a
// gather where the steps are too long for either. One branch per group that
// always goes the same way, instead of another copy of every kernel.
//
// FETCH_STEREO_WINDOW is the window path for the stereo mix, with the frames
// of a group in the lanes in the order 0, 1, 4, 5 | 2, 3, 6, 7: each 128-bit
// half then holds the frames whose gains it meets in the mix, and a
// shuffle within each half gives every value twice, for left and right.
// Each window spans six frames then, so the steps are shorter.
enum FETCH_PATH : uint8_t { FETCH_WINDOW, FETCH_PAIRS, FETCH_GATHER, FETCH_STEREO_WINDOW };

// The largest steps (18.14) for which four frames, or two, and the frame
// after them lie inside one 16-byte window: 2 and 6 frames of 16-bit data,
// 4 and 14 of 8-bit.
template <typename T>
constexpr int64_t kWindowStep = sizeof(T) == 2 ? 2 << kFractionBits : 4 << kFractionBits;
template <typename T>
constexpr int64_t kPairStep = sizeof(T) == 2 ? 6 << kFractionBits : 14 << kFractionBits;

// Five steps apart, the frames of a window in stereo order end no further
// than 14 bytes of 8-bit data or 6 frames of 16-bit data after its start:
// the pair after them still lies inside it.
template <typename T>
constexpr int64_t kStereoWindowSteps = sizeof(T) == 2 ? 6 << kFractionBits : 14 << kFractionBits;

template <class V, typename T>
FETCH_PATH FetchPathFor(int64_t magnitude, bool stereoOrder = false) {
  if (!V::kHasWindow) return FETCH_GATHER;
  if (stereoOrder && 5 * magnitude <= kStereoWindowSteps<T>) return FETCH_STEREO_WINDOW;
  if (magnitude <= kWindowStep<T>) return FETCH_WINDOW;
  return magnitude <= kPairStep<T> ? FETCH_PAIRS : FETCH_GATHER;
}

struct RUN_GAINS {
  float left;
  float right;
  float stepLeft;   // 0 for constant gains
  float stepRight;
};

// The ramp's gains for the next `count` frames, the reference's frame by
// frame sums; interleaved in stereo.
template <bool kStereo>
inline void NextGains(RUN_GAINS& gains, uint32_t count, float* out) {
  RampSums<kStereo>(gains.left, gains.right, gains.stepLeft, gains.stepRight, count, out);
}

// Ramp gains are worked out a block of frames ahead of the groups that load
// them as vectors, so that they have left the store queue by then: loaded
// right after stores of other widths and places, every group would wait
// for stores that cannot be forwarded. A block holds a whole ramp at the
// usual rates.
constexpr uint32_t kRampBlockFrames = 256;

// Calls add(frame, gains) for every group of the first `whole` frames of a
// run, with the ramp's gains of the group's frames (interleaved in stereo).
template <class V, bool kStereo, typename Add>
inline void ForRampGroups(uint32_t whole, RUN_GAINS& gains, Add&& add) {
  constexpr uint32_t kChannels = kStereo ? 2 : 1;
  alignas(32) float block[kChannels * kRampBlockFrames];
  for (uint32_t j = 0; j < whole; j += kRampBlockFrames) {
    const uint32_t count = whole - j < kRampBlockFrames ? whole - j : kRampBlockFrames;
    NextGains<kStereo>(gains, count, block);
    for (uint32_t g = 0; g < count; g += V::kLanes) add(j + g, block + g * kChannels);
  }
}

// stereoOrder: the values come from FETCH_STEREO_WINDOW (a constant in the
// loops built for each path).
template <class V, bool kStereo>
KERNEL_INLINE inline void AddStereoOrMono(float* out, typename V::Float values,
                                          typename V::Float gains0, typename V::Float gains1,
                                          bool stereoOrder) {
  if constexpr (!kStereo) {
    V::AddMono(out, values, gains0);
  } else {
    if constexpr (V::kHasWindow) {
      if (stereoOrder) {
        V::AddStereoInOrder(out, values, gains0, gains1);
        return;
      }
    }
    V::AddStereo(out, values, gains0, gains1);
  }
}

template <class V, bool kStereo>
KERNEL_INLINE inline void AddWithGains(float* out, typename V::Float values,
                                       const float* frameGains, bool stereoOrder = false) {
  const typename V::Float gains0 = V::Load(frameGains);
  const typename V::Float gains1 = kStereo ? V::Load(frameGains + V::kLanes) : gains0;
  AddStereoOrMono<V, kStereo>(out, values, gains0, gains1, stereoOrder);
}

template <class V, bool kStereo>
KERNEL_INLINE inline void AddConstant(float* out, typename V::Float values,
                                      typename V::Float constantGains, bool stereoOrder = false) {
  AddStereoOrMono<V, kStereo>(out, values, constantGains, constantGains, stereoOrder);
}

// The last frames of a run, fewer than a group, one by one.
template <bool kRamp, bool kStereo>
inline void AddRest(float* out, const float* values, uint32_t count, RUN_GAINS& gains) {
  for (uint32_t j = 0; j < count; ++j) {
    if constexpr (kStereo) {
      out[2 * j] += values[j] * gains.left;
      out[2 * j + 1] += values[j] * gains.right;
    } else {
      out[j] += values[j] * gains.left;
    }
    if constexpr (kRamp) {
      gains.left += gains.stepLeft;
      gains.right += gains.stepRight;
    }
  }
}

// The filter's recursion is serial: its latency sets the pace, and the
// fetch of the next values goes on beside it at next to no cost. The
// history is carried in double through the whole run, as the reference does.
struct RUN_FILTER {
  double a;
  double b;
  double c;
  double y1;
  double y2;

  float Next(float x) {
    const double y = a * x + b * y1 + c * y2;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
  }
};

template <bool kRamp, bool kStereo>
inline void FilterAndAdd(const float* values, uint32_t frames, RUN_FILTER& filter, float* out,
                         RUN_GAINS& gains) {
  for (uint32_t j = 0; j < frames; ++j) {
    const float value = filter.Next(values[j]);
    if constexpr (kStereo) {
      out[2 * j] += value * gains.left;
      out[2 * j + 1] += value * gains.right;
    } else {
      out[j] += value * gains.left;
    }
    if constexpr (kRamp) {
      gains.left += gains.stepLeft;
      gains.right += gains.stepRight;
    }
  }
}

// The filtered values alone, for the kernel to add a block of them with
// vector operations: the recursion of one voice leaves the processor idle
// enough for the fetch, but the scalar multiplies and adds of every frame
// beside it slow it down.
inline void FilterInto(const float* values, uint32_t frames, RUN_FILTER& filter, float* out) {
  for (uint32_t j = 0; j < frames; ++j) out[j] = filter.Next(values[j]);
}

// Frames filtered ahead of their adding: far enough for the filtered values
// to have left the store queue when they are loaded as vectors.
constexpr uint32_t kFilterBlockFrames = 32;

// Calls groups(path as a std::integral_constant): a loop of groups built
// for one path, without a branch on it in every group.
template <class V, typename Groups>
KERNEL_INLINE inline void WithFetchPath(FETCH_PATH path, Groups&& groups) {
  using std::integral_constant;
  if constexpr (!V::kHasWindow) {
    groups(integral_constant<FETCH_PATH, FETCH_GATHER>{});
  } else {
    switch (path) {
      case FETCH_STEREO_WINDOW:
        groups(integral_constant<FETCH_PATH, FETCH_STEREO_WINDOW>{});
        break;
      case FETCH_WINDOW:
        groups(integral_constant<FETCH_PATH, FETCH_WINDOW>{});
        break;
      case FETCH_PAIRS:
        groups(integral_constant<FETCH_PATH, FETCH_PAIRS>{});
        break;
      case FETCH_GATHER:
        groups(integral_constant<FETCH_PATH, FETCH_GATHER>{});
        break;
    }
  }
}

inline int32_t LanePosition(int32_t first, int32_t step, uint32_t frame) {
  return static_cast<int32_t>(first + static_cast<int64_t>(frame) * step);
}

// `path` is the groups' path; the last frames of the run, fewer than a
// group, always come in the frames' own order.
template <class V, typename T, bool kInterpolate, bool kFilter, bool kRamp, bool kStereo>
void MixGroups(const MIX_RUN& run, MIXER_VOICE& voice, RUN_GAINS& gains, FETCH_PATH path) {
  constexpr uint32_t kLanes = V::kLanes;
  constexpr uint32_t kChannels = kStereo ? 2 : 1;
  const auto* data = static_cast<const T*>(run.data);
  // A copy, so that the stores into the mix need not reload it.
  float* const output = run.output;
  const auto step = static_cast<int32_t>(run.step);
  const auto first = static_cast<int32_t>(run.fraction);
  const uint32_t frames = run.frames;
  const uint32_t whole = frames - frames % kLanes;
  const uint32_t rest = frames - whole;
  const typename V::Walk walk = V::MakeWalk(step);
  const typename V::Float constantGains =
      kStereo ? V::Interleave(gains.left, gains.right) : V::Set1(gains.left);
  alignas(32) float restValues[kLanes];
  if (rest > 0) {
    const FETCH_PATH restPath = path == FETCH_STEREO_WINDOW ? FETCH_WINDOW : path;
    const int32_t restFirst = LanePosition(first, step, whole);
    V::Store(restValues, V::template Fetch<T, kInterpolate, true>(
                             data, walk, restFirst, V::TailLanes(walk, restFirst, rest), rest,
                             restPath));
  }

  // The groups' lane positions, moved on by a group at every fetch: the
  // groups are fetched in order. `groupPath` is `path`, or the same as a
  // constant.
  typename V::Int lanes = V::GroupLanes(walk, first, path);
  const auto fetch = [&](uint32_t j, FETCH_PATH groupPath) KERNEL_INLINE {
    const typename V::Float values = V::template Fetch<T, kInterpolate, false>(
        data, walk, LanePosition(first, step, j), lanes, kLanes, groupPath);
    lanes = V::NextGroup(lanes, walk);
    return values;
  };
  if constexpr (kFilter) {
    RUN_FILTER filter{voice.a, voice.b, voice.c, voice.y1, voice.y2};
    alignas(32) float values[kLanes];
    if constexpr (!kRamp) {
      // A block filtered, then added with vector operations. Ramps keep
      // the frame-by-frame form, which measured faster for them.
      alignas(32) float filtered[kFilterBlockFrames];
      for (uint32_t j = 0; j < whole; j += kFilterBlockFrames) {
        const uint32_t count = whole - j < kFilterBlockFrames ? whole - j : kFilterBlockFrames;
        for (uint32_t g = 0; g < count; g += kLanes) {
          V::Store(values, fetch(j + g, path));
          FilterInto(values, kLanes, filter, filtered + g);
        }
        for (uint32_t g = 0; g < count; g += kLanes) {
          AddConstant<V, kStereo>(output + (j + g) * kChannels, V::Load(filtered + g),
                                  constantGains);
        }
      }
    } else {
      for (uint32_t j = 0; j < whole; j += kLanes) {
        V::Store(values, fetch(j, path));
        FilterAndAdd<kRamp, kStereo>(values, kLanes, filter, output + j * kChannels, gains);
      }
    }
    FilterAndAdd<kRamp, kStereo>(restValues, rest, filter, output + whole * kChannels, gains);
    voice.y1 = static_cast<float>(filter.y1);
    voice.y2 = static_cast<float>(filter.y2);
  } else {
    WithFetchPath<V>(path, [&](auto fixedPath) KERNEL_INLINE {
      constexpr FETCH_PATH kPath = decltype(fixedPath)::value;
      constexpr bool kStereoOrder = kPath == FETCH_STEREO_WINDOW;
      if constexpr (kRamp) {
        const auto add = [&](uint32_t j, const float* frameGains) KERNEL_INLINE {
          AddWithGains<V, kStereo>(output + j * kChannels, fetch(j, kPath), frameGains,
                                   kStereoOrder);
        };
        ForRampGroups<V, kStereo>(whole, gains, add);
      } else {
        for (uint32_t j = 0; j < whole; j += kLanes) {
          AddConstant<V, kStereo>(output + j * kChannels, fetch(j, kPath), constantGains,
                                  kStereoOrder);
        }
      }
    });
    AddRest<kRamp, kStereo>(output + whole * kChannels, restValues, rest, gains);
  }
}

// Runs shorter than a group (the first frame of every tick in a render,
// the last frames before a loop point) cost less without the vector
// set-up, and runs that reach too far for 32-bit lane positions go to the
// reference too.
template <class V>
bool TakesScalarPath(const MIX_RUN& run, int64_t magnitude) {
  return run.frames < V::kLanes ||
         run.fraction + static_cast<int64_t>(run.frames) * magnitude >= kLanePositionLimit;
}

// Calls mix(gains, ramping) with the gains a run starts from, ramping a
// std::bool_constant; then moves the voice's ramp on past the run.
template <bool kRamp, typename Mix>
inline void WithRunGains(const MIX_RUN& run, MIXER_VOICE& voice, Mix&& mix) {
  if constexpr (kRamp) {
    RUN_GAINS gains{voice.currentLeft, voice.currentRight, voice.gainStepLeft,
                    voice.gainStepRight};
    // A ramp whose gains stay put is the plain kernel at the current gains.
    if (gains.stepLeft == 0.0f && gains.stepRight == 0.0f) {
      mix(gains, std::false_type{});
    } else {
      mix(gains, std::true_type{});
    }
    // From the step, not the running sum, as the reference does.
    const float count = static_cast<float>(run.frames);
    voice.currentLeft = voice.currentLeft + count * voice.gainStepLeft;
    voice.currentRight = voice.currentRight + count * voice.gainStepRight;
  } else {
    RUN_GAINS gains{voice.targetLeft, voice.targetRight, 0.0f, 0.0f};
    mix(gains, std::false_type{});
  }
}

template <class V, unsigned kVariant>
void MixVectorKernel(const MIX_RUN& run, MIXER_VOICE& voice) {
  using T = std::conditional_t<(kVariant & KERNEL_16BIT) != 0, int16_t, int8_t>;
  constexpr bool kInterpolate = (kVariant & KERNEL_INTERPOLATE) != 0;
  constexpr bool kFilter = (kVariant & KERNEL_FILTER) != 0;
  constexpr bool kStereo = (kVariant & KERNEL_STEREO) != 0;
  const int64_t magnitude = run.step < 0 ? -run.step : run.step;
  if (TakesScalarPath<V>(run, magnitude)) {
    ScalarMixKernels()[kVariant](run, voice);
    return;
  }
  // The filter takes the values one by one, in the frames' own order.
  const FETCH_PATH path = FetchPathFor<V, T>(magnitude, kStereo && !kFilter);
  WithRunGains<(kVariant & KERNEL_RAMP) != 0>(run, voice, [&](RUN_GAINS& gains, auto ramping) {
    MixGroups<V, T, kInterpolate, kFilter, decltype(ramping)::value, kStereo>(run, voice, gains,
                                                                              path);
  });
}

// The fetching half of a filtered kernel: the run's values, unfiltered.
template <class V, unsigned kVariant>
void FetchVectorKernel(const MIX_RUN& run, MIXER_VOICE& voice) {
  using T = std::conditional_t<(kVariant & KERNEL_16BIT) != 0, int16_t, int8_t>;
  constexpr bool kInterpolate = (kVariant & KERNEL_INTERPOLATE) != 0;
  constexpr uint32_t kLanes = V::kLanes;
  const int64_t magnitude = run.step < 0 ? -run.step : run.step;
  if (TakesScalarPath<V>(run, magnitude)) {
    ScalarMixKernels(KERNEL_FETCH)[kVariant](run, voice);
    return;
  }
  const FETCH_PATH path = FetchPathFor<V, T>(magnitude);
  const auto* data = static_cast<const T*>(run.data);
  const auto step = static_cast<int32_t>(run.step);
  const auto first = static_cast<int32_t>(run.fraction);
  const typename V::Walk walk = V::MakeWalk(step);
  const uint32_t whole = run.frames - run.frames % kLanes;
  typename V::Int lanes = V::GroupLanes(walk, first, path);
  WithFetchPath<V>(path, [&](auto fixedPath) KERNEL_INLINE {
    constexpr FETCH_PATH kPath = decltype(fixedPath)::value;
    for (uint32_t j = 0; j < whole; j += kLanes) {
      V::Store(run.scratch + j,
               V::template Fetch<T, kInterpolate, false>(data, walk, LanePosition(first, step, j),
                                                         lanes, kLanes, kPath));
      lanes = V::NextGroup(lanes, walk);
    }
  });
  if (const uint32_t rest = run.frames - whole; rest > 0) {
    // Stored whole and copied in part: the values after the run are not ours.
    alignas(32) float restValues[kLanes];
    const int32_t restFirst = LanePosition(first, step, whole);
    V::Store(restValues, V::template Fetch<T, kInterpolate, true>(
                             data, walk, restFirst, V::TailLanes(walk, restFirst, rest), rest,
                             path));
    std::memcpy(run.scratch + whole, restValues, rest * sizeof(float));
  }
}

template <class V, bool kRamp, bool kStereo>
void AddValues(const MIX_RUN& run, RUN_GAINS& gains) {
  constexpr uint32_t kLanes = V::kLanes;
  constexpr uint32_t kChannels = kStereo ? 2 : 1;
  const typename V::Float constantGains =
      kStereo ? V::Interleave(gains.left, gains.right) : V::Set1(gains.left);
  float* const output = run.output;
  const float* const values = run.scratch;
  const uint32_t whole = run.frames - run.frames % kLanes;
  if constexpr (kRamp) {
    ForRampGroups<V, kStereo>(whole, gains, [&](uint32_t j, const float* frameGains) {
      AddWithGains<V, kStereo>(output + j * kChannels, V::Load(values + j), frameGains);
    });
  } else {
    for (uint32_t j = 0; j < whole; j += kLanes) {
      AddConstant<V, kStereo>(output + j * kChannels, V::Load(values + j), constantGains);
    }
  }
  AddRest<kRamp, kStereo>(output + whole * kChannels, values + whole, run.frames - whole, gains);
}

// The adding half: filtered values into the mix, as MixVectorKernel adds them.
template <class V, unsigned kVariant>
void AddVectorKernel(const MIX_RUN& run, MIXER_VOICE& voice) {
  if (run.frames < V::kLanes) {
    ScalarMixKernels(KERNEL_ADD)[kVariant](run, voice);
    return;
  }
  WithRunGains<(kVariant & KERNEL_RAMP) != 0>(run, voice, [&](RUN_GAINS& gains, auto ramping) {
    AddValues<V, decltype(ramping)::value, (kVariant & KERNEL_STEREO) != 0>(run, gains);
  });
}

template <class V, std::size_t... kVariants>
constexpr std::array<std::array<MixKernel, KERNEL_VARIANTS>, KERNEL_PARTS> VectorKernelTables(
    std::index_sequence<kVariants...>) {
  return {{{&MixVectorKernel<V, kVariants>...},
           {&FetchVectorKernel<V, kVariants>...},
           {&AddVectorKernel<V, kVariants>...}}};
}

}  // namespace
