// The listener's volume, applied to the finished mix before the conversion
// to device bytes, so that it changes neither the voices' ramps nor the
// master gain the song's voice count sets.
#pragma once

#include <cstdint>

// The range of the volume setting, in decibels.
constexpr double kMinGainDecibels = -30.0;
constexpr double kMaxGainDecibels = 12.0;

// The factor of a volume in decibels; exactly 1 at 0 dB.
float GainFactor(double decibels);

// Multiplies every value by gain. The conversion after it clips, so a gain
// above 1 saturates there.
void ScaleValues(float* values, uint32_t count, float gain);
