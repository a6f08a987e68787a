/*
 * Packs two range-checked settings into one request word.
 */
#include "device/fragment_request.h"

#include "device/ranged_setting.h"

int FragmentRequest(const char* shiftText, const char* countText, std::string* warnings) {
  const long shift =
      RangedSetting({"QV_FRAGSIZE", 7, 17, kDefaultFragmentShift}, shiftText, warnings);
  const long count =
      RangedSetting({"QV_NUMFRAGS", 2, 255, kDefaultFragmentCount}, countText, warnings);
  // The defaults give 4 * 65536 + 17 = 262161, which is 0x00040011.
  return static_cast<int>(count * 65536 + shift);
}
