// The MIDI macro texts of a song's configuration, and the macros a song
// without one plays with.
#include "formats/it/it_module.h"

namespace {

// Knows lower-case digits only, so callers pass characters through Lower first; -1 means no digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// "F0F000z" becomes F0, F0, 00, the parameter code and the end code. Other characters are skipped
// where a code would begin.
IT_MACRO ItParseMacro(const char text[32]) {
  IT_MACRO macro;
  int length = 0;
  while (length < 32 && text[length] != 0) length++;
  int count = 0;
  // The last slot is kept for the end code.
  auto put = [&](uint16_t code) {
    if (count < kItMacroCodes - 1) macro.codes[count++] = code;
  };
  for (int i = 0; i < length; i++) {
    const char c = Lower(text[i]);
    if (c == 'z') {
      put(kItMacroParameter);
      continue;
    }
    const int high = HexValue(c);
    if (high < 0) continue;
    int low = 0;
    // The character after a high digit is used up whatever it is, and counts as 0 if no digit: "F
    // 0" gives F0, then 00.
    if (i + 1 < length) {
      low = HexValue(Lower(text[++i]));
      if (low < 0) low = 0;
    }
    put(static_cast<uint16_t>(high * 16 + low));
  }
  macro.codes[count] = kItMacroEnd;
  return macro;
}

// All parametered macros set the cutoff, and fixed macro k sets resonance k, 0 to 127.
void ItDefaultMacros(IT_MIDI_CONFIG& config) {
  for (IT_MACRO& macro : config.parametered)
    macro = IT_MACRO{{0xF0, 0xF0, 0x00, kItMacroParameter, kItMacroEnd}};
  for (int k = 0; k < kItFixedMacros; k++)
    config.fixed[k] = IT_MACRO{{0xF0, 0xF0, 0x01, static_cast<uint16_t>(k), kItMacroEnd}};
}

// The reset leaves the macros not set below with only an end code. The 16 fixed ones step the
// resonance by 8, from 0 to 120.
void ItTrackerDefaultMacros(IT_MIDI_CONFIG& config) {
  config = IT_MIDI_CONFIG{};
  config.parametered[0] = IT_MACRO{{0xF0, 0xF0, 0x00, kItMacroParameter, kItMacroEnd}};
  for (int k = 0; k < 16; k++)
    config.fixed[k] = IT_MACRO{{0xF0, 0xF0, 0x01, static_cast<uint16_t>(8 * k), kItMacroEnd}};
}
