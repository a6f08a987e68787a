// The tick-start half of voice mixing: everything a voice needs for the
// coming tick is derived here once, so the mixing loops only read it.
#include "mixer/flags.h"
#include "mixer/mixer_math.h"
#include "mixer/qdriver_mixer.h"

void QDRIVER_MIXER::SetUpVoice(MIXER_VOICE& voice) {
  const bool started = voice.startPending != 0;
  if (started) {
    voice.position = voice.start;
    voice.active = 1;
    voice.startPending = 0;
    voice.currentLeft = 0.0f;
    voice.currentRight = 0.0f;
    voice.y1 = 0.0f;
    voice.y2 = 0.0f;
  }
  if (voice.frequency < lowestFrequency) voice.active = 0;
  if (!voice.active) return;

  // A device that reported no rate would otherwise make the step infinite.
  const uint32_t rate = mixingRate == 0 ? 1 : mixingRate;
  voice.step = static_cast<double>(voice.frequency) / static_cast<double>(rate);
  if (voice.backwards) voice.step = -voice.step;

  const VOICE_GAINS gains = TargetGains(masterGain_, voice.volume, voice.panning,
                                        voice.mixFlags, (modeFlags & MODE_STEREO) != 0);
  voice.targetLeft = gains.left;
  voice.targetRight = gains.right;

  voice.rampCount = RampFrames(rate);
  if (voice.rampCount != 0) {
    const float frames = static_cast<float>(voice.rampCount);
    voice.gainStepLeft = (voice.targetLeft - voice.currentLeft) / frames;
    voice.gainStepRight = (voice.targetRight - voice.currentRight) / frames;
  } else {
    voice.gainStepLeft = 0.0f;
    voice.gainStepRight = 0.0f;
  }

  if (voice.mixFlags & SF_TRACKER_FILTER) {
    SetUpTrackerFilter(voice, started, rate);
    return;
  }
  const FILTER_COEFFICIENTS filter = FilterCoefficients(voice.cutoff, voice.resonance, rate);
  voice.a = filter.a;
  voice.b = filter.b;
  voice.c = filter.c;
  voice.filterOn = FilterEnabled(voice.cutoff, voice.resonance) ? 1 : 0;
}

// Cutoff 127 with resonance 0 turns the filter off only as a note starts;
// later it leaves the filter as it was, coefficients and all.
void QDRIVER_MIXER::SetUpTrackerFilter(MIXER_VOICE& voice, bool started, uint32_t rate) {
  if (!FilterEnabled(voice.cutoff, voice.resonance)) {
    if (started) voice.filterOn = 0;
    return;
  }
  const FILTER_COEFFICIENTS filter = TrackerFilterCoefficients(voice.cutoff, voice.resonance, rate);
  voice.a = filter.a;
  voice.b = filter.b;
  voice.c = filter.c;
  voice.filterOn = 1;
}
