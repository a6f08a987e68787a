/*
 * Packs two optional settings into one word; with both missing it is 4 * 65536 + 17 = 262161.
 */
#include "device/fragment_request.h"

#include <cstdlib>

namespace {

int SettingOr(const char* text, long low, long high, int fallback) {
  if (!text) return fallback;
  // Text without a number reads as 0, below both ranges, and so gives the fallback.
  long value = std::strtol(text, nullptr, 10);
  return value < low || value > high ? fallback : static_cast<int>(value);
}

}  // namespace

int FragmentRequest(const char* shiftText, const char* countText) {
  int shift = SettingOr(shiftText, 7, 17, kDefaultFragmentShift);
  int count = SettingOr(countText, 2, 255, kDefaultFragmentCount);
  return count * 65536 + shift;
}
