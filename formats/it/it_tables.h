// Fixed tables of the IT engine, listed value by value: the frequency
// factors of the notes and of linear and extra-fine slides, the vibrato and
// tremolo waveforms and the volume column's tone portamento speeds.
#pragma once

#include <cstdint>

// Frequency factor of each note, 65536 at note 60 (middle C).
extern const uint32_t NoteFreqTable[120];

// 65536 x 2^(i/192) and 65536 x 2^(-i/192): one step is 1/16 semitone. A few
// entries differ from the rule; they are kept as the tracker has them.
extern const uint32_t SlideUpTable[257];
extern const uint32_t SlideDownTable[257];

// 65536 x 2^(+-i/768), for the extra-fine slides EEx and FEx.
extern const uint32_t FineSlideUpTable[16];
extern const uint32_t FineSlideDownTable[16];

// Sine, ramp down and square (64 / 0, never negative), 256 steps each.
constexpr int kItWaveforms = 3;
extern const int8_t* const WaveTable[kItWaveforms];

// Speeds of the volume column's tone portamento, by its digit.
extern const uint8_t VolumePortaTable[10];

