/*
 * Checks what a QMODULE subclass inherits, the arithmetic and timing helpers, and the format
 * registry. One subclass overrides nothing, so its answers are the base's defaults; the other
 * supplies texts through the getters, and the inherited copy calls hand them out. No state passes
 * from one test to the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "formats/registry.h"
#include "input/qinput_memory.h"
#include "module/helpers.h"
#include "module/qmodule.h"

namespace {

class BareModule : public QMODULE {
 public:
  BareModule() : QMODULE(nullptr, nullptr) {}
};

class NamedModule : public QMODULE {
 public:
  NamedModule() : QMODULE(nullptr, nullptr) {}
  const char* GetSongName() override { return song; }
  // Does not check the index: the caller must keep it to 0 or 1.
  const char* GetSampleName(int index) override { return samples[index]; }
  int GetNumSamples() override { return 2; }
  const char* song = "Hello\nWorld";
  const char* samples[2] = {"kick", "snare drum"};
};

TEST(QModule, DefaultsOfAClassThatOverridesNothing) {
  BareModule m;
  EXPECT_EQ(m.IsFinished(), 1);
  EXPECT_EQ(m.GetNumPositions(), 0);
  EXPECT_EQ(m.GetNumChannels(), 0);
  EXPECT_EQ(m.GetSongName(), nullptr);
  EXPECT_EQ(m.GetSampleName(0), nullptr);
  EXPECT_EQ(m.GetInstrumentName(0), nullptr);
  PlaybackState state{};
  EXPECT_EQ(m.SaveState(&state), 0);
  // A filled buffer shows that the default writes nothing, not even a terminator.
  char text[4] = "abc";
  EXPECT_EQ(m.GetMessage(text, 4), 0);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(m.GetLoop(), 1);
  EXPECT_EQ(m.GetSilent(), 0);
  EXPECT_EQ(m.GetFormatName(), nullptr);
}

TEST(QModule, CopySampleNameChecksTheIndex) {
  NamedModule m;
  char name[16];
  // Index -1 asks for the count; 2 is one past the last sample and gives 0.
  EXPECT_EQ(m.CopySampleName(name, 16, -1), 2);
  EXPECT_EQ(m.CopySampleName(name, 16, 2), 0);
  // With length 0 the result is the name's own length, 10 for "snare drum".
  EXPECT_EQ(m.CopySampleName(name, 0, 1), 10);
  EXPECT_EQ(m.CopySampleName(name, 16, 0), 1);
  EXPECT_STREQ(name, "kick");
  EXPECT_EQ(m.CopyInstrumentName(name, 16, -1), 0);  // no instruments
}

TEST(QModule, CopySongNameStopsAtLineFeedOrLength) {
  NamedModule m;
  char name[32];
  m.CopySongName(name, -1);
  EXPECT_STREQ(name, "Hello");
  // The limit counts characters without the terminator, so 3 leaves "Hel".
  m.CopySongName(name, 3);
  EXPECT_STREQ(name, "Hel");
  m.song = "Tiny";
  m.CopySongName(name, 100);
  EXPECT_STREQ(name, "Tiny");
}

TEST(Helpers, MulDivFormsTheProductExactly) {
  // The product, 6000000000, does not fit in 32 bits; the quotients truncate toward zero, so -3.5
  // gives -3.
  EXPECT_EQ(MulDiv(2000000000, 3, 7), 857142857);
  EXPECT_EQ(MulDiv(-7, 1, 2), -3);
  EXPECT_EQ(MulDiv(7, -1, 2), -3);
  EXPECT_EQ(MulDiv(5, 5, 0), 0);  // no quotient, no crash
}

TEST(Helpers, TickMillisecondsTruncate) {
  int total = 0;
  // 125000 / (125 x 50) is 20 ms, so 50 ticks make 1000 ms; at 255, 9.8 is cut to 9.
  for (int i = 0; i < 50; i++) total += TickMilliseconds(125);
  EXPECT_EQ(total / 100, 10);
  total = 0;
  for (int i = 0; i < 100; i++) total += TickMilliseconds(255);
  EXPECT_EQ(total, 900);
  EXPECT_EQ(TickMilliseconds(0), 0);
}

TEST(Helpers, PlayTimeWrapsInsteadOfOverflowing) {
  EXPECT_EQ(AddPlayTime(INT32_MAX, 20), INT32_MIN + 19);
  // 30000000 tenths are 3000000000 ms, past INT32_MAX.
  EXPECT_EQ(PlayTimeFromTenths(30000000), static_cast<int32_t>(3000000000u));
  EXPECT_EQ(PlayTimeFromTenths(12), 1200);
}

TEST(Registry, AsksTheFormatsInOrderAndPlaysItLouder) {
  struct Entry {
    const char* name;
    unsigned amplification;
  };
  const Entry expected[] = {{"IT", 200}, {"XM", 100}, {"S3M", 100}, {"MOD", 100}};
  // Stops the test here on a mismatch, since the loop indexes expected by kFormatCount.
  ASSERT_EQ(kFormatCount, 4);
  for (int i = 0; i < kFormatCount; i++) {
    EXPECT_STREQ(FormatRegistry[i].name, expected[i].name);
    EXPECT_EQ(FormatRegistry[i].amplification, expected[i].amplification) << expected[i].name;
  }
  const char junk[] = "this is no module at all";
  QINPUT_MEMORY in(junk, sizeof junk);
  EXPECT_EQ(IdentifyFormat(&in), nullptr);
}

}  // namespace
