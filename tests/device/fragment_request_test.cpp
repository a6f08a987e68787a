/*
 * Checks how two optional texts, a shift and a count, become one request word, each falling back
 * by itself.
 */
#include "device/fragment_request.h"

#include <gtest/gtest.h>

namespace {

struct FragmentCase {
  const char* shift;
  const char* count;
  int word;
};

TEST(FragmentRequest, RangesAndFallbacks) {
  // The count sits above the low 16 bits: "12k" and "8 fragments" give 8 * 65536 + 12 = 0x8000C.
  // Outside 7 to 17 and 2 to 255 the defaults 17 and 4 apply.
  const FragmentCase cases[] = {
      {nullptr, nullptr, 0x40011}, {"6", nullptr, 0x40011},  {"18", nullptr, 0x40011},
      {"7", nullptr, 0x40007},     {"17", nullptr, 0x40011}, {nullptr, "1", 0x40011},
      {nullptr, "256", 0x40011},   {nullptr, "2", 0x20011},  {nullptr, "255", 0xFF0011},
      {"abc", "x", 0x40011},       {"", "", 0x40011},        {"12k", "8 fragments", 0x8000C},
      {"-7", "99999999999999999999", 0x40011},
  };
  for (const FragmentCase& c : cases)
    EXPECT_EQ(FragmentRequest(c.shift, c.count), c.word)
        << (c.shift ? c.shift : "unset") << " / " << (c.count ? c.count : "unset");
}

}  // namespace
