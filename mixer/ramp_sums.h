// A volume ramp adds its step to the gain once a frame, in float, and the
// kernels must meet every one of those rounded sums. Added one after the
// other they are a chain of dependent adds through the whole ramp. But
// inside one binade (the floats of one sign and exponent) the exact sum is
// rounded to the binade's even spacing, so every step moves the gain's bit
// pattern by the same whole number of units. A step that falls halfway
// (a tie, rounded to the even neighbour) leaves an even pattern, and from an
// even pattern every further step is the same again. So after two sums
// inside a binade, the gains up to its edge are an integer sequence.
//
// Included by each instruction set's kernels inside their target region,
// like the kernels' common body: internal linkage only.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kExponentBits = 0x7F800000u;
constexpr uint32_t kMantissaBits = 0x007FFFFFu;
constexpr uint32_t kMagnitudeBits = 0x7FFFFFFFu;

// Where one channel's sums may go on as a sequence of bit patterns.
struct RAMP_STRETCH {
  uint32_t bits;   // the gain one frame on, added up as floats
  uint32_t delta;  // added to the pattern each further frame (mod 2^32)
  uint32_t steps;  // further frames the sequence holds for
};

// The next two sums from `gain`. A gain that neither sum moves (a step of
// zero, or too small for it) stays for good. Where the gain and both sums
// lie in one binade of normal floats, the second sum tells the step of the
// sequence, and the sequence holds for as many further frames as stay
// inside the binade: up to its top, or down to one unit above its bottom
// (a sum just below the bottom would be rounded to the finer spacing
// underneath). Anywhere else it holds for none.
inline RAMP_STRETCH StretchFrom(float gain, float step) {
  const float next = gain + step;
  const float after = next + step;
  const uint32_t g = std::bit_cast<uint32_t>(gain);
  const uint32_t n = std::bit_cast<uint32_t>(next);
  const uint32_t a = std::bit_cast<uint32_t>(after);
  RAMP_STRETCH stretch{n, a - n, 0};
  if (g == n && n == a) {
    stretch.steps = UINT32_MAX;
    return stretch;
  }
  const uint32_t binade = n >> 23;  // sign and exponent
  const uint32_t bottom = n & kExponentBits;
  if (g >> 23 != binade || a >> 23 != binade || bottom == 0 || bottom == kExponentBits) {
    return stretch;
  }
  const uint32_t magnitude = n & kMagnitudeBits;
  // In magnitude: the sign bits of the two patterns cancel.
  const auto delta = static_cast<int32_t>(a - n);
  if (delta > 0) {
    stretch.steps = (bottom + kMantissaBits - magnitude) / static_cast<uint32_t>(delta);
  } else if (delta < 0) {
    const uint32_t lowest = bottom + 1;
    const uint32_t down = 0u - static_cast<uint32_t>(delta);
    stretch.steps = magnitude > lowest ? (magnitude - lowest) / down : 0;
  } else {
    stretch.steps = UINT32_MAX;  // a step too small to move the gain
  }
  return stretch;
}

// Four patterns at a time: four frames of one channel, or two of two
// interleaved. The compiler's vector extension puts them in whatever
// registers the instruction set has; four lanes keep the sequence in one
// register on every x86-64, and stores are the limit anyway.
typedef uint32_t RAMP_LANES __attribute__((vector_size(16)));

// The patterns of `frames` frames of the stretches, from their first.
template <bool kStereo>
inline void FillStretches(const RAMP_STRETCH& l, const RAMP_STRETCH& r, uint32_t frames,
                          float* out) {
  constexpr uint32_t kChannels = kStereo ? 2 : 1;
  constexpr uint32_t kFramesAtOnce = 4 / kChannels;
  RAMP_LANES bits;
  RAMP_LANES delta;
  if constexpr (kStereo) {
    bits = RAMP_LANES{l.bits, r.bits, l.bits + l.delta, r.bits + r.delta};
    delta = RAMP_LANES{2 * l.delta, 2 * r.delta, 2 * l.delta, 2 * r.delta};
  } else {
    bits = RAMP_LANES{l.bits, l.bits + l.delta, l.bits + 2 * l.delta, l.bits + 3 * l.delta};
    delta = RAMP_LANES{4 * l.delta, 4 * l.delta, 4 * l.delta, 4 * l.delta};
  }
  uint32_t i = 0;
  for (; i + kFramesAtOnce <= frames; i += kFramesAtOnce) {
    std::memcpy(out + kChannels * i, &bits, sizeof bits);
    bits += delta;
  }
  for (; i < frames; ++i) {
    out[kChannels * i] = std::bit_cast<float>(l.bits + i * l.delta);
    if constexpr (kStereo) out[2 * i + 1] = std::bit_cast<float>(r.bits + i * r.delta);
  }
}

// The gains of `count` frames of a ramp (interleaved in stereo), the same
// floats as out[j] = gain; gain += step frame by frame, and the gains after
// them in left and (in stereo) right.
template <bool kStereo>
inline void RampSums(float& leftGain, float& rightGain, float stepLeft, float stepRight,
                     uint32_t count, float* out) {
  constexpr uint32_t kChannels = kStereo ? 2 : 1;
  // Copies, which the stores to out cannot touch.
  float left = leftGain;
  float right = rightGain;
  uint32_t j = 0;
  while (j < count) {
    const RAMP_STRETCH l = StretchFrom(left, stepLeft);
    RAMP_STRETCH r{0, 0, UINT32_MAX};
    if constexpr (kStereo) r = StretchFrom(right, stepRight);
    const uint32_t steps = l.steps < r.steps ? l.steps : r.steps;
    out[kChannels * j] = left;
    if constexpr (kStereo) out[2 * j + 1] = right;
    if (steps == 0 || count - j < 3) {
      // One frame by the sums, and look again from the next.
      left += stepLeft;
      if constexpr (kStereo) right += stepRight;
      ++j;
      continue;
    }
    // Frames j + 1 to j + 1 + k follow the patterns.
    const uint32_t k = steps < count - j - 2 ? steps : count - j - 2;
    FillStretches<kStereo>(l, r, k + 1, out + kChannels * (j + 1));
    left = std::bit_cast<float>(l.bits + k * l.delta) + stepLeft;
    if constexpr (kStereo) right = std::bit_cast<float>(r.bits + k * r.delta) + stepRight;
    j += k + 2;
  }
  leftGain = left;
  if constexpr (kStereo) rightGain = right;
}

}  // namespace
