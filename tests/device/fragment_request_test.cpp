/*
 * Checks how two optional texts, a fragment size and a fragment count, become one request word,
 * and which warnings come with it. Each row of the table gives both texts, the expected word and
 * the exact warning text, so a silent fallback and a reported one are told apart.
 */
#include "device/fragment_request.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FragmentCase {
  const char* shift;
  const char* count;
  // The count stands above the low 16 bits and the shift within them: "12k" and "8 fragments" give
  // 8 * 65536 + 12, which is 0x8000C.
  int word;
  const char* warnings;
};

// A value out of range falls back to the default and says so, naming the
// variable as it was set; a missing one falls back silently.
TEST(FragmentRequest, RangesAndFallbacks) {
  const FragmentCase cases[] = {
      {nullptr, nullptr, 0x40011, ""},
      {"6", nullptr, 0x40011, "Warning: QV_FRAGSIZE=6 is outside 7..17; using 17\n"},
      {"18", nullptr, 0x40011, "Warning: QV_FRAGSIZE=18 is outside 7..17; using 17\n"},
      {"7", nullptr, 0x40007, ""},
      {"17", nullptr, 0x40011, ""},
      {nullptr, "1", 0x40011, "Warning: QV_NUMFRAGS=1 is outside 2..255; using 4\n"},
      {nullptr, "256", 0x40011, "Warning: QV_NUMFRAGS=256 is outside 2..255; using 4\n"},
      {nullptr, "2", 0x20011, ""},
      {nullptr, "255", 0xFF0011, ""},
      {"abc", "x", 0x40011,
       "Warning: QV_FRAGSIZE=abc is outside 7..17; using 17\n"
       "Warning: QV_NUMFRAGS=x is outside 2..255; using 4\n"},
      {"", "", 0x40011,
       "Warning: QV_FRAGSIZE= is outside 7..17; using 17\n"
       "Warning: QV_NUMFRAGS= is outside 2..255; using 4\n"},
      {"12k", "8 fragments", 0x8000C, ""},
      {"-7", "99999999999999999999", 0x40011,
       "Warning: QV_FRAGSIZE=-7 is outside 7..17; using 17\n"
       "Warning: QV_NUMFRAGS=99999999999999999999 is outside 2..255; using 4\n"},
  };
  for (const FragmentCase& c : cases) {
    // A null text cannot go into a std::string, so it is labelled "unset".
    const std::string label =
        std::string(c.shift ? c.shift : "unset") + " / " + (c.count ? c.count : "unset");
    std::string warnings;
    EXPECT_EQ(FragmentRequest(c.shift, c.count, &warnings), c.word) << label;
    EXPECT_EQ(warnings, c.warnings) << label;
  }
}

}  // namespace
