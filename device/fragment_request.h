// The OSS fragment request word from the two environment settings:
// number of fragments * 65536 + log2 of the fragment size.
#pragma once

#include <string>

constexpr int kDefaultFragmentShift = 17;  // 128 KiB fragments
constexpr int kDefaultFragmentCount = 4;

// Each text is read as a decimal integer (its leading number, 0 without
// one); a missing text or a value out of range (shift 7..17, count 2..255)
// gives the default, and a value out of range adds a line naming its
// variable (QV_FRAGSIZE, QV_NUMFRAGS) to *warnings.
int FragmentRequest(const char* shiftText, const char* countText, std::string* warnings = nullptr);
