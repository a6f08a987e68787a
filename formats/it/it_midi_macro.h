// The filter settings an IT MIDI macro makes. Of everything a macro could
// send, only the two shapes that set the resonant filter act:
// F0 F0 00 v (cutoff) and F0 F0 01 v (resonance), where v is the
// parameter placeholder in the parametered macros or a value below 80h in
// the fixed ones.
#pragma once

#include <cstdint>

// Codes of a macro: 0..255 a byte, kMacroEnd its end, kMacroParameter "z".
constexpr int kMacroLength = 32;
constexpr uint16_t kMacroEnd = 256;
constexpr uint16_t kMacroParameter = 257;

struct MACRO_FILTER {
  enum Kind { NONE, CUTOFF, RESONANCE } kind;
  int value;  // 0..127
};

// What Z with `parameter` does through `macro`: the active parametered
// macro for parameters below 80h, fixed macro parameter - 80h above.
MACRO_FILTER InterpretFilterMacro(const uint16_t macro[kMacroLength], int parameter);
