// What the seek and volume keys do to a song playing on the sound device.
#pragma once

#include <cstdint>

class QDRIVER_PLAYBACK;
class QMODULE;

// The keys' steps.
constexpr int kSeekStepSeconds = 10;
constexpr int kSeekFarSeconds = 60;
constexpr double kVolumeStepDecibels = 1.5;

// Moves the song `seconds` (negative: back) from its song time `frames`,
// never before its start; what the device still holds of the old place is
// dropped unless it is paused. Returns the song time it landed on.
uint64_t SeekBy(QMODULE& song, QDRIVER_PLAYBACK& driver, uint64_t frames, int seconds, bool paused);

// Steps the volume by `step` decibels within the --gain limits and sets the
// driver's gain to it.
void StepVolume(QDRIVER_PLAYBACK& driver, double* decibels, double step);
