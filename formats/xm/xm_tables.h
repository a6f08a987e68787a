// Fixed data of the XM engine: the empty row, the two period systems and the
// instrument auto-vibrato sine.
#pragma once

#include <cstdint>

constexpr int kXmMaxChannels = 32;

// One empty packed note (80h) for each of 32 channels.
extern const uint8_t EmptyRow[kXmMaxChannels];

// floor(535232 * 2^(-i / 768)), 535232 = 8363 * 64: one octave of linear
// frequencies in 768 steps.
constexpr int kLinearSteps = 768;
extern const uint32_t LinearFrequencyTable[kLinearSteps];

// Amiga periods of the 12 semitones at finetune steps 0..7, preceded by C at
// finetune steps -8..-1. Index it through AmigaPeriod, which takes the
// table's own -8..95 numbering.
constexpr int kAmigaPeriodFirst = -8;
constexpr int kAmigaPeriodCount = 104;
extern const uint32_t AmigaPeriodTable[kAmigaPeriodCount];
uint32_t AmigaPeriod(int index);

// floor(64 * sin(pi * i / 128)): half a sine period, 0 up to 64 and back.
extern const uint8_t AutoVibratoSineTable[128];
