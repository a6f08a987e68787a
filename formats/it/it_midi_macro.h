// The filter settings an IT MIDI macro makes. Of everything a macro could
// send, only the two shapes that set the resonant filter act:
// F0 F0 00 v (cutoff) and F0 F0 01 v (resonance), where v is the
// parameter placeholder in the parametered macros or a value below 80h in
// the fixed ones.
#pragma once

#include "formats/it/it_module.h"

struct MACRO_FILTER {
  enum Kind { NONE, CUTOFF, RESONANCE } kind;
  int value;  // 0..127
};

// What Z with `parameter` does through `macro`: the caller passes the
// active parametered macro for parameters below 80h, else fixed macro
// parameter - 80h.
MACRO_FILTER ItMacroFilter(const IT_MACRO& macro, int parameter);
