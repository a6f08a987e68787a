/*
 * Reads a setting's number with strtol and accepts it when it lies within the range, both ends
 * included.
 */
#include "device/ranged_setting.h"

#include <cstdlib>

long RangedSetting(const SettingRange& range, const char* text, std::string* warnings) {
  if (!text) return range.fallback;
  // A number too large for long saturates at LONG_MAX or LONG_MIN, so a narrower range rejects it.
  long value = std::strtol(text, nullptr, 10);
  if (value >= range.low && value <= range.high) return value;
  if (warnings)
    *warnings += std::string("Warning: ") + range.variable + "=" + text + " is outside " +
                 std::to_string(range.low) + ".." + std::to_string(range.high) + "; using " +
                 std::to_string(range.fallback) + "\n";
  return range.fallback;
}
