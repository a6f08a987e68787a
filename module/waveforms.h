// Modulation waveforms that more than one tracker uses as they are.
#pragma once

#include <cstdint>

// Half a sine period in 32 steps, floor(255 * sin(pi * i / 32)): the
// vibrato and tremolo magnitude of the Protracker-family and XM engines.
extern const uint8_t VibratoSineTable[32];

// Vibrato and tremolo magnitude 0..255 of the Protracker-family and XM
// waveforms at a position of 64 steps per period: 0 sine, 1 ramp down, 2
// and 3 square (Protracker has no fourth shape of its own). The caller turns
// the second half of the period (position bit 5) the other way.
int VibratoWaveValue(int waveform, int position);

// One whole period in 256 steps, round(64 * sin(2 pi i / 256)): the sine of
// the S3M and IT vibrato, tremolo and their relatives.
extern const int8_t SineWaveTable[256];
// The S3M and IT square: 64 for the first half, then 0 rather than -64, so
// a square vibrato only ever moves one way.
extern const int8_t SquareWaveTable[256];
