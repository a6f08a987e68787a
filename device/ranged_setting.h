// A whole number an environment variable sets, within a range.
#pragma once

#include <string>

struct SettingRange {
  const char* variable;
  long low;
  long high;
  long fallback;
};

// The value `text` gives the variable: its leading decimal number (0
// without one). A missing text gives the fallback; so does a number
// outside the range, and then a line is added to *warnings (when given):
// "Warning: NAME=TEXT is outside LOW..HIGH; using FALLBACK".
long RangedSetting(const SettingRange& range, const char* text, std::string* warnings);
