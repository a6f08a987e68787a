// The MOD format's fixed tables: signatures, Amiga periods, vibrato sine.
#pragma once

#include <cstdint>

struct ModSignature {
  char text[5];
  int channels;
};

constexpr int kModSignatureCount = 22;
extern const ModSignature ModSignatureTable[kModSignatureCount];

// The channel count a signature stands for, or 0 if it is not known.
int ModSignatureChannels(const char signature[4]);
// Whether Protracker writes the signature: M.K., or M!K! past 64 patterns.
bool ModProtrackerSignature(const char signature[4]);

// Periods by finetune nibble (0..7 = 0..+7, 8..15 = -8..-1), five octaves of
// twelve semitones from C. Row 0 doubles as the note lookup table.
constexpr int kModNotes = 60;
extern const uint16_t ModPeriodTable[16][kModNotes];

// Note number 1..60 for a stored period (the first row-0 entry at or below
// it), 0 when there is none.
int ModNoteFromPeriod(int period);

