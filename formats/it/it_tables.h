// Tables of the IT engine that are listed value by value.
#pragma once

#include <cstdint>

// Frequency factor of each note, 65536 at note 60 (middle C).
extern const uint32_t NoteFreqTable[120];
