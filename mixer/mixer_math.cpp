/*
 * Turns rate, tempo, volume, panning and filter settings into the numbers the mixing uses. The
 * functions keep no state and need no call order. TargetGains is the entry to the panning laws: it
 * tests mono, surround, square-root and balance in that order and falls back to linear. The two
 * coefficient functions share their cutoff and damping formulas and part at the damping term;
 * either way the three coefficients add up to 1 before rounding, so a steady input keeps its
 * level.
 */
#include "mixer/mixer_math.h"

#include <algorithm>
#include <cmath>

#include "mixer/flags.h"

uint32_t TickFrames(uint32_t mixingRate, unsigned tempo) {
  const uint64_t beats = tempo == 0 ? 1 : tempo;
  // The 64-bit product cannot overflow at any rate; 44100 Hz at tempo 125 gives 5512500 / 6250 =
  // 882 frames.
  const uint64_t frames = static_cast<uint64_t>(mixingRate) * 125 / (beats * 50);
  if (frames == 0) return 1;
  return frames > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(frames);
}

// Gain per voice falls more slowly than 1/count: 4 voices at amplification 100 in 16-bit get about
// 2.056 / 4 = 0.514 each.
float ComputeMasterGain(unsigned voices, unsigned amplification, bool sixteenBit) {
  const unsigned count = voices == 0 ? 1 : voices;
  float g = static_cast<float>(std::pow(static_cast<double>(count), 0.52));
  g = g / static_cast<float>(count);
  if (!sixteenBit) g = g / 256.0f;
  g = g * static_cast<float>(amplification) / 100.0f;
  return g;
}

PAN_LEVELS BalanceLevels(int volume, int panning) {
  PAN_LEVELS levels;
  // At volume 255, panning 127 gives 255 and 253, panning 128 gives 253 and 255.
  levels.left = panning > 127 ? ((255 - panning) * volume) >> 7 : volume;
  levels.right = panning > 128 ? volume : (volume * panning) >> 7;
  return levels;
}

PAN_LEVELS LinearLevels(int volume, int panning) {
  return PAN_LEVELS{volume * (255 - panning) / 255, volume * panning / 255};
}

VOICE_GAINS SquareRootGains(float masterGain, int volume, int panning) {
  const float level = masterGain * static_cast<float>(volume) / 255.0f;
  const double p = static_cast<double>(panning);
  // At p = 255 the left side still keeps sqrt(1/256) = 1/16 of the level, while p = 0 silences the
  // right fully.
  return VOICE_GAINS{level * static_cast<float>(std::sqrt((256.0 - p) / 256.0)),
                     level * static_cast<float>(std::sqrt(p / 256.0))};
}

VOICE_GAINS TargetGains(float masterGain, int volume, int panning, unsigned flags, bool stereo) {
  const float g = masterGain;
  if (!stereo) {
    const float both = g * static_cast<float>(volume) / 255.0f;
    return VOICE_GAINS{both, both};
  }
  // Half level on both sides with the right inverted, so the two cancel when summed to mono;
  // panning is ignored.
  if (flags & SF_SURROUND) {
    const float left = g * static_cast<float>(volume) / 510.0f;
    return VOICE_GAINS{left, -left};
  }
  if (flags & SF_SQUARE_ROOT_PAN) return SquareRootGains(g, volume, panning);
  const PAN_LEVELS levels =
      (flags & SF_BALANCE) ? BalanceLevels(volume, panning) : LinearLevels(volume, panning);
  return VOICE_GAINS{g * static_cast<float>(levels.left) / 255.0f,
                     g * static_cast<float>(levels.right) / 255.0f};
}

uint16_t RampFrames(uint32_t mixingRate) {
  const uint32_t frames = mixingRate / 344;
  return frames > UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(frames);
}

FILTER_COEFFICIENTS FilterCoefficients(int cutoff, int resonance, uint32_t mixingRate) {
  if (!FilterEnabled(cutoff, resonance)) return FILTER_COEFFICIENTS{1.0f, 0.0f, 0.0f};
  const float rate = static_cast<float>(mixingRate == 0 ? 1 : mixingRate);
  // Cutoff frequency in Hz: 110 Hz * 2^(1/4), a semitone every two steps.
  const float frequency =
      static_cast<float>(110.0 * std::pow(2.0, 0.25) * std::pow(2.0, cutoff / 24.0));
  // This 2*pi, not a more precise one: it is part of the filter's sound.
  const float omega = static_cast<float>(frequency * 6.28318530716);
  // Damping: 0.1875 dB per resonance step.
  const float damping = static_cast<float>(std::pow(10.0, -0.1875 * resonance / 20.0));
  float d = (1.0f - 2.0f * damping) * omega / rate;
  if (d > 2.0f) d = 2.0f;
  // At resonance 0 damping is 1 and l comes to 2 * ratio + 1, where TrackerFilterCoefficients has
  // d = ratio.
  const float l = rate * (2.0f * damping - d) / omega;
  const float ratio = rate / omega;
  const float e = ratio * ratio;
  const float s = l + 1.0f + e;
  return FILTER_COEFFICIENTS{1.0f / s, (l + 2.0f * e) / s, -e / s};
}

FILTER_COEFFICIENTS TrackerFilterCoefficients(int cutoff, int resonance, uint32_t mixingRate) {
  const float rate = static_cast<float>(mixingRate == 0 ? 1 : mixingRate);
  const float frequency =
      static_cast<float>(110.0 * std::pow(2.0, 0.25) * std::pow(2.0, cutoff / 24.0));
  const float omega = static_cast<float>(frequency * 6.28318530716);
  const float damping = static_cast<float>(std::pow(10.0, -0.1875 * resonance / 20.0));
  const float ratio = rate / omega;
  const float e = ratio * ratio;
  // Only a cutoff far above what the rate can carry gets here; a pole at
  // -1 would ring without end.
  const float d = std::max(damping * ratio + damping - 1.0f, -0.49f - 2.0f * e);
  const float s = 1.0f + d + e;
  return FILTER_COEFFICIENTS{1.0f / s, (d + 2.0f * e) / s, -e / s};
}
