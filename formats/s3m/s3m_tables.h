// Fixed data of the S3M engine: note periods, the three modulation
// waveforms and the volume actions of the retrigger command.
#pragma once

#include <cstdint>

// 16 times the classic Amiga periods of C .. B in octave 0.
extern const uint16_t NotePeriodTable[12];
// The same octave in equal temperament: 27392 x 2^(-s/12), rounded.
extern const uint16_t EqualTemperedPeriodTable[12];

// The C2 speed each finetune value of S2x gives, 0 (-8) .. 15 (+7).
extern const uint16_t FinetuneC2SpeedTable[16];

// Vibrato and tremolo shapes, 256 steps per cycle, values -64..64.
extern const int8_t RampTable[256];
