/*
 * Turns seek and volume steps into driver calls: seconds become frames at the mixing rate,
 * decibels a gain factor.
 */
#include "front/listener_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "device/qdriver_playback.h"
#include "front/song_seek.h"
#include "mixer/output_gain.h"

uint64_t SeekBy(QMODULE& song, QDRIVER_PLAYBACK& driver, uint64_t frames, int seconds,
                bool paused) {
  const uint64_t step = uint64_t{driver.mixingRate} * static_cast<uint64_t>(std::abs(seconds));
  uint64_t target = frames + step;
  // Song time is unsigned, so a step back past the start is held at 0: at 44100 Hz ten seconds are
  // 441000 frames, and from frame 300000 the target is 0.
  if (seconds < 0) target = frames > step ? frames - step : 0;
  const uint64_t landed = SeekSong(song, driver, target);
  if (!paused) driver.Drop();
  return landed;
}

void StepVolume(QDRIVER_PLAYBACK& driver, double* decibels, double step) {
  *decibels = std::clamp(*decibels + step, kMinGainDecibels, kMaxGainDecibels);
  // Steps from a whole or half decibel land on tenths; keep them there.
  *decibels = static_cast<double>(std::lround(*decibels * 1000.0)) / 1000.0;
  driver.SetOutputGain(GainFactor(*decibels));
}
