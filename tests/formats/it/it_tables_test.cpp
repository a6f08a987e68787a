/*
 * Recomputes the IT pitch, slide and waveform tables from formulas and compares them entry by
 * entry. Slide entries that do not follow their formula are listed with the exact values they must
 * hold, so a change to either kind of entry fails a test. A few spot values are also written out
 * as plain numbers, independent of the formulas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "formats/it/it_tables.h"

namespace {

// Checks every entry against the rule, except the listed ones, which must
// hold their own values.
template <typename T>
void ExpectRuleWithExceptions(const T* table, int size, double (*rule)(int),
                              const std::map<int, long>& exceptions) {
  // The rule is a plain function pointer, so a lambda passed for it must not capture anything.
  for (int i = 0; i < size; i++) {
    const auto exception = exceptions.find(i);
    if (exception != exceptions.end()) {
      EXPECT_EQ(static_cast<long>(table[i]), exception->second) << "entry " << i;
      // A listed entry must also differ from the rule. If a table value is changed to match it,
      // its exception has to be removed.
      EXPECT_NE(static_cast<long>(table[i]), std::lround(rule(i))) << "entry " << i;
    } else {
      EXPECT_EQ(static_cast<long>(table[i]), std::lround(rule(i))) << "entry " << i;
    }
  }
}

TEST(ItTables, NoteFreqTableFollowsItsRule) {
  for (int n = 0; n < 120; n++)
    EXPECT_EQ(NoteFreqTable[n],
              static_cast<uint32_t>(std::lround(2048.0 * std::pow(2.0, n / 12.0))))
        << n;
  EXPECT_EQ(NoteFreqTable[0], 2048u);
  EXPECT_EQ(NoteFreqTable[60], 65536u);
  EXPECT_EQ(NoteFreqTable[119], 1979448u);
}

// 192 steps make an octave, with 65536 standing for a factor of 1: entry 192 is 131072 going up
// and 32768 going down.
TEST(ItTables, SlideTablesFollowTheirRuleExceptTheListedEntries) {
  ExpectRuleWithExceptions(
      SlideUpTable, 257, [](int i) { return 65536 * std::pow(2.0, i / 192.0); },
      {{21, 70693}, {35, 73563}, {108, 96784}, {152, 113453}, {201, 135399}, {243, 156569}});
  ExpectRuleWithExceptions(
      SlideDownTable, 257, [](int i) { return 65536 * std::pow(2.0, -i / 192.0); },
      {{0, 65535}, {85, 48128}, {131, 10840}, {132, 40639}, {133, 40566}, {135, 40253},
       {214, 30226}});
  EXPECT_EQ(SlideUpTable[0], 65536u);
  EXPECT_EQ(SlideUpTable[192], 131072u);
  EXPECT_EQ(SlideUpTable[256], 165140u);
  EXPECT_EQ(SlideDownTable[192], 32768u);
  EXPECT_EQ(SlideDownTable[256], 26008u);
}

// Steps here are a quarter of those above, 768 to the octave, so by the rules fine entry 4 equals
// coarse entry 1.
TEST(ItTables, FineSlideTablesFollowTheirRuleExceptTheListedEntries) {
  ExpectRuleWithExceptions(
      FineSlideUpTable, 16, [](int i) { return 65536 * std::pow(2.0, i / 768.0); }, {});
  ExpectRuleWithExceptions(
      FineSlideDownTable, 16, [](int i) { return 65536 * std::pow(2.0, -i / 768.0); },
      {{0, 65535}, {7, 65359}, {11, 64888}, {15, 64645}});
}

TEST(ItTables, WaveformsFollowTheirRules) {
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(WaveTable[0][i], std::lround(64 * std::sin(2 * M_PI * i / 256))) << i;
    // Falls by one every two entries: 64 at index 0, 63 at 1 and 2, and -64 at 255.
    EXPECT_EQ(WaveTable[1][i], 64 - ((i + 1) >> 1)) << i;
    EXPECT_EQ(WaveTable[2][i], i < 128 ? 64 : 0) << i;
  }
  EXPECT_EQ(WaveTable[0][64], 64);
  EXPECT_EQ(WaveTable[1][255], -64);
}

}  // namespace
