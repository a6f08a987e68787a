#include "formats/it/it_midi_macro.h"

MACRO_FILTER ItMacroFilter(const IT_MACRO& macro, int parameter) {
  const uint16_t* codes = macro.codes;
  // Each test fails on the end code, so nothing after it is read.
  if (codes[0] != 0xF0 || codes[1] != 0xF0 || (codes[2] != 0 && codes[2] != 1))
    return {MACRO_FILTER::NONE, 0};
  const MACRO_FILTER::Kind kind = codes[2] == 0 ? MACRO_FILTER::CUTOFF : MACRO_FILTER::RESONANCE;
  if (parameter < 0x80) {
    if (codes[3] == kItMacroParameter) return {kind, parameter};
  } else if (codes[3] < 0x80) {
    return {kind, codes[3]};
  }
  return {MACRO_FILTER::NONE, 0};
}
