// Modulation waveforms that more than one tracker uses as they are.
#pragma once

#include <cstdint>

// Half a sine period in 32 steps, floor(255 * sin(pi * i / 32)): the
// vibrato and tremolo magnitude of the Protracker-family and XM engines.
extern const uint8_t VibratoSineTable[32];
