// Envelopes and fade-out as the voices play them, through the driver.
#include <gtest/gtest.h>

#include <vector>

#include "formats/it/it_tables.h"
#include "tests/formats/it/it_harness.h"

namespace {

// Bits of an envelope plan's flags. kFilter on a pitch envelope makes it steer the filter cutoff
// instead of the frequency.
constexpr int kOn = 1, kLoop = 2, kSustain = 4, kFilter = 0x80;

const ItProbe kLevel = [](const ItTickView& v) { return long{v.driven.volume}; };

// A note on row 0 and a note off on the given row, at speed 1 unless given.
ItSongPlan Released(int offRow, int speed = 1) {
  // Note 255 is the note off. At speed 1 a row lasts one tick, so offRow is then also the tick of
  // the release.
  ItCell off;
  off.row = offRow;
  off.note = 255;
  return ItSongWithCells({NoteWith(0, 0), off}, speed);
}

TEST(ItEnvelopeVoices, SustainLoopHeldThenReleasedEndsAndFreesTheVoice) {
  ItSongPlan plan = Released(12);
  // Fields run flags, node count (-1 leaves it to the list), loop begin and end, sustain begin and
  // end, then nodes as {value, tick}.
  plan.instruments[0].volume = {kOn | kSustain, -1, 0, 0, 0, 1, {{64, 0}, {64, 4}, {0, 8}}};
  ItSong song(plan);
  const std::vector<long> levels = Trace(song, 20, kLevel);
  // The held note cycles over envelope positions 0..4. Released on tick 12 at position 2, it
  // reaches position 4 on tick 14, so 15 ticks are at full level before the fall.
  std::vector<long> expected(15, 255);
  for (long e : {48, 32, 16, 0, 0}) expected.push_back(FullLevel(e));
  EXPECT_EQ(levels, expected);
  // Ended at tick 8 of the envelope on tick 18; the check of tick 19 frees it.
  EXPECT_FALSE(song->voices[0].active);
  EXPECT_TRUE(song->voices[0].fading);
  EXPECT_TRUE(song->voices[0].volumeEnvelope.flags & kItEnvelopeEnded);
}

TEST(ItEnvelopeVoices, FadeOutWithTheEnvelopeOff) {
  ItSongPlan plan = Released(1);
  plan.instruments[0].fadeOut = 256;
  ItSong song(plan);
  // Packs two readings into one number; the fade level is at most 1024, so it stays below the
  // factor 10000.
  const std::vector<long> fades = Trace(song, 6, [](const ItTickView& v) {
    return long{v.driven.volume} * 10000 + v.voice.fadeLevel;
  });
  // Sent with the level before the tick's fade step; freed once it is 0.
  EXPECT_EQ(fades, (std::vector<long>{255 * 10000 + 1024, 255 * 10000 + 768, 191 * 10000 + 512,
                                      127 * 10000 + 256, 63 * 10000 + 0, 0}));
  EXPECT_FALSE(song->voices[0].active);
}

TEST(ItEnvelopeVoices, LoopingEnvelopeWithoutFadeOutPlaysOnForever) {
  ItSongPlan plan = Released(1, 5);  // 320 ticks before the song repeats
  plan.instruments[0].volume = {kOn | kLoop, -1, 0, 1, 0, 0, {{64, 0}, {0, 2}}};
  ItSong song(plan);
  // 300 ticks end before row 0 comes round and restarts the note. The loop spans envelope ticks
  // 0..2, so the values repeat as 64, 32, 0, and a level of 0 does not free the voice.
  const std::vector<long> levels = Trace(song, 300, kLevel);
  for (size_t t = 0; t < levels.size(); t++)
    EXPECT_EQ(levels[t], FullLevel(64 - 32 * long(t % 3))) << t;
  EXPECT_TRUE(song->voices[0].active);
  EXPECT_FALSE(song->voices[0].keyOn);
  EXPECT_EQ(song->voices[0].fadeLevel, 1024);
}

TEST(ItEnvelopeVoices, OneNodeEnvelopeEndsAtOnceAndStartsTheFade) {
  ItSongPlan plan = ItSongWithCells({NoteWith(0, 0)}, 1);
  plan.instruments[0].fadeOut = 512;
  plan.instruments[0].volume = {kOn, -1, 0, 0, 0, 0, {{32, 0}}};
  ItSong song(plan);
  const std::vector<long> levels = Trace(song, 3, kLevel);
  // The envelope's end starts the fade with the key still held: 127, then 63 at fade level 512,
  // then 0.
  EXPECT_EQ(levels, (std::vector<long>{FullLevel(32), FullLevel(32, 512), 0}));
  EXPECT_TRUE(song->voices[0].keyOn);
  EXPECT_FALSE(song->voices[0].active);
}

TEST(ItEnvelopeVoices, PanningAndPitchEnvelopes) {
  ItSongPlan plan = ItSongWithCells({NoteWith('X', 0x40)}, 1);  // pan 16
  plan.instruments[0].panning = {kOn, -1, 0, 0, 0, 0, {{32, 0}, {static_cast<uint8_t>(-32), 2}}};
  plan.instruments[0].pitch = {kOn, -1, 0, 0, 0, 0, {{0, 0}, {24, 1}}};
  const std::vector<long> seen = Trace(plan, 3, [](const ItTickView& v) {
    return long{v.driven.panning} * 1000000 + v.driven.frequency;
  });
  // The pan moves by at most its distance to the nearer edge (16 here).
  EXPECT_EQ(seen[0], 4 * (16 + 16) * 1000000L + 8363);
  // Node value 24 is held times eight, hence index 192. The envelope ends on tick 1 and keeps that
  // value on tick 2.
  EXPECT_EQ(seen[1], 4 * 16 * 1000000L + 8363L * SlideUpTable[192] / 65536);
  EXPECT_EQ(seen[2], 4 * (16 - 16) * 1000000L + 8363L * SlideUpTable[192] / 65536);
}

TEST(ItEnvelopeVoices, FilterEnvelopeSendsASecondFilterCall) {
  ItSongPlan plan = ItSongWithCells({NoteWith('Z', 100)}, 1);
  plan.instruments[0].pitch = {kOn | kFilter, -1, 0, 0, 0, 0,
                               {{32, 0}, {0, 1}, {static_cast<uint8_t>(-32), 2}}};
  ItSong song(plan);
  // Envelope values 256, 0 and -256 give the factors 128, 64 and 0 over 127, so cutoff 100 becomes
  // 100, 50 and 0.
  for (int expected : {100 * 128 / 127, 100 * 64 / 127, 0}) {
    const std::vector<std::string> log = song.Run(1);
    const std::vector<std::string> calls = VoiceLines(log, "SetVoiceFilter", 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "SetVoiceFilter 0 100 0");
    EXPECT_EQ(calls[1], "SetVoiceFilter 0 " + std::to_string(expected) + " 0");
    EXPECT_EQ(song.driver.voices[0].frequency, 8363u);  // no pitch change
  }
}

TEST(ItEnvelopeVoices, S77AndS78SwitchTheVolumeEnvelope) {
  ItSongPlan plan =
      ItSongWithCells({NoteWith(0, 0), CommandAt(1, 'S', 0x77), CommandAt(2, 'S', 0x78)}, 1);
  plan.instruments[0].volume = {kOn, -1, 0, 0, 0, 0, {{16, 0}, {16, 9}}};
  // With the envelope switched off the level is full. Both nodes hold 16, so the last value does
  // not depend on the envelope's position when S78 brings it back.
  EXPECT_EQ(Trace(plan, 3, kLevel), (std::vector<long>{FullLevel(16), 255, FullLevel(16)}));
}

}  // namespace
