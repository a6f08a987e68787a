/*
 * Plays short patterns through a recording driver and compares, tick by tick, the frequency and
 * volume the driver holds and the ticks on which a voice starts. The parameterised test turns a
 * table entry into a module, runs past the rows that only set the scene and checks the lists the
 * entry fills in. Expected values are written as periods and 0..64 volumes and converted to driver
 * units before the comparison. Separate tests cover period wrap-around, panning over eight
 * channels and sample offsets, the last read from the text of the StartVoice lines.
 */
#include <gtest/gtest.h>

#include "tests/formats/mod/mod_harness.h"

namespace {

struct RowCell {
  int sample, note, effect, info;
};

// A filled list is compared whole with the trace, so it needs six entries for each traced row:
// three rows with firstRow 1 take twelve values.
struct EffectCase {
  const char* name;
  std::vector<RowCell> rows;  // channel 0, rows 0.. at speed 6
  std::vector<int> periods;   // per tick from the first traced row; empty = not checked
  std::vector<int> volumes;   // 0..64 per tick; empty = not checked
  // Counted within the row (t % 6), so a start on tick 0 of a second traced row reads 0 again.
  std::vector<int> starts;    // ticks that start the voice; only checked when set
  // Must stay below rows.size(), or no ticks are left to trace. Row 0 usually just starts the note
  // that the effect then works on.
  int firstRow = 1;           // rows before it are played but not traced
  // A flag of its own, because an empty starts list is a real expectation here: with the delay
  // equal to the speed, no tick may start the voice.
  bool checkStarts = false;
};

const RowCell kNote{1, 25, 0, 0};         // sample 1, period 428
const RowCell kNoteAt32{1, 25, 0xC, 0x20};  // the same at volume 32

// The default count is one row at speed 6.
std::vector<int> Repeat(int value, int count = 6) { return std::vector<int>(count, value); }

// Sliding effects leave tick 0 alone and act on the five ticks after it: 428 less 4 a tick ends at
// 408, and info 0 goes on with the remembered 4. Fine slides act once on tick 0, hence six equal
// values. Tone portamento by 16 would reach 380 after three steps, past the target, so it stops at
// 381. Arpeggio 0x47 cycles base, +4 and +7 semitones. Volume slide 0x23 adds 2 and takes 3, a net
// -1. The square vibrato at depth 2 moves by 255 * 2 >> 7 = 3, giving 431 and 425.
const EffectCase kCases[] = {
    {"portamento up, then from memory", {kNote, {0, 0, 1, 4}, {0, 0, 1, 0}},
     {428, 424, 420, 416, 412, 408, 408, 404, 400, 396, 392, 388}, {}, {}},
    {"portamento down", {kNote, {0, 0, 2, 4}}, {428, 432, 436, 440, 444, 448}, {}, {}},
    {"tone portamento lands on the target without a restart", {kNote, {0, 27, 3, 0x10}},
     {428, 412, 396, 381, 381, 381}, Repeat(64), {}, 1, true},
    {"tone portamento with step 0 stays", {kNote, {0, 27, 3, 0}}, Repeat(428), {}, {}},
    {"5 restarts at the old pitch and slides", {kNote, {0, 0, 3, 0x10}, {0, 27, 5, 0}},
     {428, 412, 396, 381, 381, 381}, Repeat(64), {0}, 2, true},
    {"arpeggio", {kNote, {0, 0, 0, 0x47}}, {428, 339, 285, 428, 339, 285}, {}, {}},
    {"arpeggio past the top note holds it", {{1, 59, 0, 0}, {0, 0, 0, 0x37}},
     {60, 56, 56, 60, 56, 56}, {}, {}},
    {"volume slide: both nibbles count", {kNote, {0, 0, 0xA, 0x23}}, {},
     {64, 63, 62, 61, 60, 59}, {}},
    {"volume slide stops at 0", {kNote, {0, 0, 0xA, 0x0F}}, {}, {64, 49, 34, 19, 4, 0}, {}},
    {"volume slide stops at 64", {kNoteAt32, {0, 0, 0xA, 0xF0}}, {}, {32, 47, 62, 64, 64, 64},
     {}},
    {"vibrato, sine", {kNote, {0, 0, 4, 0x44}}, {428, 428, 431, 433, 435, 435}, {}, {}},
    {"vibrato, square adds and subtracts 255 * depth >> 7",
     {{1, 25, 0xE, 0x42}, {0, 0, 4, 0x82}, {0, 0, 4, 0}},
     {431, 431, 431, 431, 431, 425, 425, 425, 425, 425, 431, 431}, {}, {}},
    {"vibrato, waveform 3 plays as the square", {{1, 25, 0xE, 0x43}, {0, 0, 4, 0x82}},
     {431, 431, 431, 431, 431, 425}, {}, {}},
    {"6 keeps vibrating and slides the volume",
     {{1, 25, 0xE, 0x42}, {0, 0, 4, 0x82}, {0, 0, 6, 0x02}},
     {425, 425, 425, 425, 431, 431}, {64, 62, 60, 58, 56, 54}, {}, 2},
    {"tremolo, sine", {kNoteAt32, {0, 0, 7, 0x44}}, {}, {32, 32, 38, 43, 46, 47}, {}},
    {"set volume above 64 gives 64", {kNoteAt32, {0, 0, 0xC, 0x50}}, {}, Repeat(64), {}},
    {"note cut from tick 2", {kNote, {0, 0, 0xE, 0xC2}}, {}, {64, 64, 0, 0, 0, 0}, {}},
    {"note delay starts the new note at tick 2", {kNote, {0, 27, 0xE, 0xD2}}, Repeat(381), {},
     {2}, 1, true},
    {"note delay without a note restarts the sample", {kNote, {0, 0, 0xE, 0xD3}}, {}, {}, {3}, 1,
     true},
    {"note delay at the speed never sounds", {kNote, {0, 27, 0xE, 0xD6}}, {}, {}, {}, 1, true},
    {"retrigger every 2 ticks", {kNote, {0, 0, 0xE, 0x92}}, {}, {}, {0, 2, 4}, 1, true},
    {"fine portamento up", {kNote, {0, 0, 0xE, 0x14}}, Repeat(424), {}, {}},
    {"fine portamento down", {kNote, {0, 0, 0xE, 0x24}}, Repeat(432), {}, {}},
    {"fine volume up", {kNoteAt32, {0, 0, 0xE, 0xA4}}, {}, Repeat(36), {}},
    {"fine volume down", {kNoteAt32, {0, 0, 0xE, 0xB4}}, {}, Repeat(28), {}},
    {"finetune sets the period of the playing note", {kNote, {0, 0, 0xE, 0x58}}, Repeat(453), {},
     {}},
    {"a later note ignores the finetune effect", {kNote, {0, 0, 0xE, 0x58}, {0, 25, 0, 0}},
     Repeat(428), {}, {}, 2},
    {"arpeggio uses the finetune effect", {kNote, {0, 0, 0xE, 0x58}, {0, 0, 0, 0x47}},
     {453, 360, 302, 453, 360, 302}, {}, {}, 2},
};

class ModEffects : public testing::TestWithParam<EffectCase> {};

TEST_P(ModEffects, OverItsRows) {
  const EffectCase& c = GetParam();
  ModBuilder builder;
  builder.Sample(1, LoopedSample());
  for (size_t r = 0; r < c.rows.size(); r++)
    builder.Cell(0, static_cast<int>(r), 0, c.rows[r].sample, c.rows[r].note, c.rows[r].effect,
                 c.rows[r].info);
  ModSong song(builder.Build());
  // Six ticks a row are assumed here and in the t % 6 below, so a case must not change the speed.
  song.Run(6 * c.firstRow);
  const int ticks = 6 * (static_cast<int>(c.rows.size()) - c.firstRow);
  const std::vector<ModTick> trace = song.Voice(ticks);
  std::vector<unsigned> frequencies, expectedFrequencies;
  std::vector<int> volumes, starts;
  for (int t = 0; t < ticks; t++) {
    frequencies.push_back(trace[t].frequency);
    volumes.push_back(trace[t].driverVolume);
    if (trace[t].started()) starts.push_back(t % 6);
  }
  // The driver gets 3579546 / period.
  for (int p : c.periods) expectedFrequencies.push_back(3579546u / p);
  // Without this guard a case that leaves periods empty would be compared with a full trace and
  // fail.
  if (!c.periods.empty()) {
    EXPECT_EQ(frequencies, expectedFrequencies);
  }
  if (!c.volumes.empty()) {
    std::vector<int> expected;
    // Scales 0..64 to the driver's 0..255, rounding down: 64 gives 255, 32 gives 127.
    for (int v : c.volumes) expected.push_back((v * 255) >> 6);
    EXPECT_EQ(volumes, expected);
  }
  if (c.checkStarts) {
    EXPECT_EQ(starts, c.starts);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModEffects, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EffectCase>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so two cases must not differ in punctuation alone.
                           std::string name;
                           // The cast matters because isalnum is undefined for negative char
                           // values.
                           for (const char* p = info.param.name; *p; p++)
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Note 48 has period 113. Row 1 begins at tick 6 and its slide first acts on tick 7, where 113 -
// 255 = -142 wraps to 65394, a frequency of 54.
TEST(ModEffectsPortamento, WrapsThe16BitPeriod) {
  ModBuilder builder;
  builder.Sample(1, LoopedSample()).Cell(0, 0, 0, 1, 48).Cell(0, 1, 0, 0, 0, 1, 0xFF);
  ModSong song(builder.Build());
  const std::vector<ModTick> trace = song.Voice(8);
  EXPECT_EQ(trace[7].frequency, 3579546u / (113 - 255 + 65536));
}

TEST(ModEffectsPan, SetPanAndTheDefaultPattern) {
  // Eight channels show the default 255, 0, 0, 255 repeating after four; effect 8 replaces the 0
  // of channel 1 with its info byte.
  ModBuilder builder(8, "8CHN");
  builder.Sample(1, LoopedSample()).Cell(0, 0, 1, 1, 25, 8, 0x40);
  ModSong song(builder.Build(), false);
  song->Start();
  song->Tick();
  const int expected[8] = {255, 0x40, 0, 255, 255, 0, 0, 255};
  // Channels without a note are checked too, since they get their panning on the first tick as
  // well.
  for (int v = 0; v < 8; v++) EXPECT_EQ(song.driver.voices[v].panning, expected[v]) << v;
}

// The offset is info * 256 bytes, while header lengths count words. For the 512-byte sample, 0x01
// starts at 256 and 0x02 lands on the end and stays silent. The 768-byte sample starts at 512,
// behind its loop but still inside the body.
TEST(ModEffectsOffset, SampleOffsetStartsInsideOrNotAtAll) {
  ModSampleHeader once;
  once.lengthWords = 256;  // 512 bytes, no loop
  ModSampleHeader looped = LoopedSample();
  looped.lengthWords = 384;  // 768 bytes, looped over the first 64
  const struct {
    int sample, info;
    const char* start;  // empty: nothing starts
  } cases[] = {
      {1, 0x01, "StartVoice 0 0 256 512 0 0 0 0 402"},
      {1, 0x02, ""},  // exactly at the end
      {1, 0x03, ""},  // beyond it
      {2, 0x02, "StartVoice 0 1 512 768 0 64 0 0 40a"},
  };
  for (const auto& c : cases) {
    ModBuilder builder;
    builder.Sample(1, once).Sample(2, looped).Cell(0, 0, 0, c.sample, 25, 9, c.info);
    ModSong song(builder.Build());
    const std::vector<ModTick> trace = song.Voice(1);
    if (*c.start)
      EXPECT_EQ(trace[0].startLines, std::vector<std::string>{c.start}) << c.info;
    else
      EXPECT_FALSE(trace[0].started()) << c.info;
  }
}

// Info 0x04 means byte 1024 of 2048. Row 1 repeats effect 9 with info 0 and gets the remembered
// 1024; row 2 has no effect 9 and starts from 0, so the memory works only through the effect.
TEST(ModEffectsOffset, OffsetMemoryServesLaterNotes) {
  ModSampleHeader once;
  once.lengthWords = 1024;
  ModBuilder builder;
  builder.Sample(1, once).Cell(0, 0, 0, 1, 25, 9, 0x04).Cell(0, 1, 0, 0, 25, 9, 0);
  builder.Cell(0, 2, 0, 0, 25);
  ModSong song(builder.Build());
  // Thirteen ticks reach the first tick of row 2, tick 12; row 1 starts on tick 6.
  const std::vector<ModTick> trace = song.Voice(13);
  EXPECT_EQ(trace[6].startLines, std::vector<std::string>{"StartVoice 0 0 1024 2048 0 0 0 0 402"});
  EXPECT_EQ(trace[12].startLines, std::vector<std::string>{"StartVoice 0 0 0 2048 0 0 0 0 402"});
}

}  // namespace
