// Frequency arithmetic of the IT effects and instrument modulation, in Hz:
// linear slides by the 2^(1/192) tables, period-style slides on the Amiga
// clock, and extra-fine slides.
//
// Results are kept below 2^31 Hz, so repeated slides up cannot wrap; an
// upward period-style slide that would reach an infinite frequency (its
// divisor 0 or below) leaves the frequency as it was.
#pragma once

#include <cstdint>

// Slides by m (0..255) steps; linear or period-style by the song's flag.
uint32_t SlideFrequencyUp(uint32_t frequency, int m, bool linear);
uint32_t SlideFrequencyDown(uint32_t frequency, int m, bool linear);

// Extra-fine slides by y (0..15), the same in both slide modes.
uint32_t FineSlideFrequencyUp(uint32_t frequency, int y);
uint32_t FineSlideFrequencyDown(uint32_t frequency, int y);

// Up by `amount` linear steps when positive, down when negative (the
// pitch envelope, auto-vibrato and arpeggio work like this in both modes).
uint32_t ShiftFrequency(uint32_t frequency, int amount);
