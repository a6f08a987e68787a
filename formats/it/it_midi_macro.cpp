#include "formats/it/it_midi_macro.h"

MACRO_FILTER InterpretFilterMacro(const uint16_t macro[kMacroLength], int parameter) {
  // Each test fails on the end code, so nothing after it is read.
  if (macro[0] != 0xF0 || macro[1] != 0xF0 || (macro[2] != 0 && macro[2] != 1))
    return {MACRO_FILTER::NONE, 0};
  const MACRO_FILTER::Kind kind = macro[2] == 0 ? MACRO_FILTER::CUTOFF : MACRO_FILTER::RESONANCE;
  if (parameter < 0x80) {
    if (macro[3] == kMacroParameter) return {kind, parameter};
  } else if (macro[3] < 0x80) {
    return {kind, macro[3]};
  }
  return {MACRO_FILTER::NONE, 0};
}
