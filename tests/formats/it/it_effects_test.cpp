/*
 * Plays short songs of one or two effects through the IT player and compares what each tick leaves
 * behind with numbers worked out beforehand. Effects that one value per tick can describe go
 * through a table of cases: a case's cells and settings become a song, its probe reads one value
 * after each tick, and the whole trace has to match. The tests after the table build their songs
 * by hand, because they look at voice starts and stops, at two values at once or at notes left in
 * the background. Each song starts from a fresh plan or a deliberately altered one, so no player
 * state passes between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/it/it_tables.h"
#include "tests/formats/it/it_harness.h"

namespace {

// The probes are objects at namespace scope because an EffectCase keeps only a pointer to its
// probe, which must still be valid when the test body runs.
const ItProbe kVolume = [](const ItTickView& v) { return long{v.channel.volume}; };
const ItProbe kFrequency = [](const ItTickView& v) { return long{v.channel.frequency}; };
// Reads what reached the driver voice rather than the channel's own frequency. Vibrato and
// arpeggio are expected here as passing offsets, while the cases for lasting slides read the
// channel.
const ItProbe kSentFrequency = [](const ItTickView& v) { return long{v.driven.frequency}; };
const ItProbe kTempo = [](const ItTickView& v) { return long{v.song.tempo}; };
// Taken from the voice, where the passing changes of tremolo and tremor show.
const ItProbe kHeardVolume = [](const ItTickView& v) { return long{v.voice.noteVolume}; };
const ItProbe kRow = [](const ItTickView& v) { return long{v.song.row}; };

// Multiplies by a 16.16 factor, 65536 being unchanged pitch, and truncates: Scaled(8363, 65773) is
// 8393. Slides over several ticks are written as nested calls because the fraction is dropped on
// each tick, and one combined product could end up a unit away.
long Scaled(long f, long factor) { return f * factor / 65536; }

// The cases fill this by position, so the order of the fields matters, and a case that needs
// another speed has to spell out the song flags before it. That is why many cases end in 12, 1.
struct EffectCase {
  const char* name;
  std::vector<ItCell> cells;
  // Must equal the number of expected values, since the two vectors are compared whole.
  int ticks;
  const ItProbe* probe;
  std::vector<long> expected;
  // 12 gives linear slides. The period-style cases pass 4 alone, where a step changes the period
  // instead: F01 gives 8363 * 14317456 / (14317456 - 4 * 8363) = 8382, and E01 the same with a
  // plus, 8343. Adding 16 turns old effects on.
  int songFlags = 4 | 8;
  int speed = 6;
  int tempo = 125;
  // 40 leaves room to slide both ways before the limits: D0F goes 25, 10, 0 and DF0 goes 55, 64.
  int defaultVolume = 40;
};

// Index 0 of a trace is the first tick of row 0. At the default speed of 6, index 6 is therefore
// the first tick of row 1, where slides that skip a row's first tick still show the old value.
class ItEffects : public testing::TestWithParam<EffectCase> {};

TEST_P(ItEffects, OverItsRow) {
  const EffectCase& c = GetParam();
  ItSongPlan plan = ItSongWithCells(c.cells, c.speed);
  // Replaces the flags the song builder chose, so a case must name each bit it wants.
  plan.songFlags = c.songFlags;
  plan.tempo = c.tempo;
  plan.samples[0].defaultVolume = c.defaultVolume;
  EXPECT_EQ(Trace(plan, c.ticks, *c.probe), c.expected);
}

const long f0 = 8363;  // C-5 of the test sample

// The vibrato's table indexes are sine * depth / 256, truncated: 45 * 60 gives 10 and 64 * 60
// gives 15 for H8F, a depth of 15 gives 2 and 3 for U8F, and the doubled 120 gives 21 with old
// effects. In the G case tick 6 still holds the pitch, tick 7 slides up by F2h steps, and tick 8
// would overshoot, so it stops at note 84, two octaves up at 4 * f0. In the loop case the finished
// loop moves its start to row 8, so the SB2 on row 10 needs no SB0 of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItEffects,
    testing::Values(
        // Volume slides from 40.
        EffectCase{"D0F slides on every tick", {NoteWith('D', 0x0F)}, 4, &kVolume, {25, 10, 0, 0}},
        EffectCase{"DF0 slides on every tick", {NoteWith('D', 0xF0)}, 3, &kVolume, {55, 64, 64}},
        EffectCase{"DF1 once per row",
                   {NoteWith('D', 0xF1), CommandAt(1, 'D', 0)},
                   7,
                   &kVolume,
                   {39, 39, 39, 39, 39, 39, 38}},
        EffectCase{"D1F once per row", {NoteWith('D', 0x1F)}, 3, &kVolume, {41, 41, 41}},
        EffectCase{"D00 repeats the memory",
                   {NoteWith('D', 0x02), CommandAt(1, 'D', 0)},
                   8,
                   &kVolume,
                   {40, 38, 36, 34, 32, 30, 30, 28}},
        EffectCase{"DFF is a fine slide down by 15", {NoteWith('D', 0xFF)}, 2, &kVolume, {25, 25}},
        // Pitch slides.
        EffectCase{"F01 linear",
                   {NoteWith('F', 0x01)},
                   3,
                   &kFrequency,
                   {f0, Scaled(f0, 65773), Scaled(Scaled(f0, 65773), 65773)}},
        EffectCase{"FF1 once",
                   {NoteWith('F', 0xF1)},
                   3,
                   &kFrequency,
                   {Scaled(f0, 65773), Scaled(f0, 65773), Scaled(f0, 65773)}},
        EffectCase{"FE1 extra fine",
                   {NoteWith('F', 0xE1)},
                   2,
                   &kFrequency,
                   {Scaled(f0, 65595), Scaled(f0, 65595)}},
        EffectCase{"EF1 down once",
                   {NoteWith('E', 0xF1)},
                   2,
                   &kFrequency,
                   {Scaled(f0, 65300), Scaled(f0, 65300)}},
        EffectCase{"F01 period-style", {NoteWith('F', 0x01)}, 2, &kFrequency, {f0, 8382}, 4},
        EffectCase{"E01 period-style",
                   {NoteWith('E', 0x01)},
                   2,
                   &kFrequency,
                   {f0, f0 * 14317456 / (14317456 + 4 * f0)},
                   4},
        EffectCase{"FE0 and above slide only on tick 0",
                   {NoteWith('F', 0xE0)},
                   3,
                   &kFrequency,
                   {f0, f0, f0}},
        // E, F and G share their memory: G00 slides by the EF2 before it.
        EffectCase{"G uses the memory of EF2",
                   {NoteWith('E', 0xF2), ItCell{1, 0, 84, -1, -1, 'G', 0}},
                   9,
                   &kFrequency,
                   {Scaled(f0, SlideDownTable[2]), Scaled(f0, SlideDownTable[2]),
                    Scaled(f0, SlideDownTable[2]), Scaled(f0, SlideDownTable[2]),
                    Scaled(f0, SlideDownTable[2]), Scaled(f0, SlideDownTable[2]),
                    Scaled(f0, SlideDownTable[2]),
                    Scaled(Scaled(f0, SlideDownTable[2]), SlideUpTable[0xF2]), 4 * f0}},
        // Vibrato: sine positions 0, 32, 64 (values 0, 45, 64) at depth 60;
        // with old effects it is inverted, twice as deep and starts a tick late.
        EffectCase{"H8F",
                   {NoteWith('H', 0x8F)},
                   3,
                   &kSentFrequency,
                   {f0, Scaled(f0, SlideUpTable[10]), Scaled(f0, SlideUpTable[15])}},
        EffectCase{"H8F with old effects",
                   {NoteWith('H', 0x8F)},
                   3,
                   &kSentFrequency,
                   {f0, f0, Scaled(f0, SlideDownTable[21])},
                   4 | 8 | 16},
        EffectCase{"U8F is four times finer",
                   {NoteWith('U', 0x8F)},
                   3,
                   &kSentFrequency,
                   {f0, Scaled(f0, SlideUpTable[2]), Scaled(f0, SlideUpTable[3])}},
        EffectCase{"R84 tremolo", {NoteWith('R', 0x84)}, 3, &kHeardVolume, {40, 45, 48}},
        // Tempo.
        EffectCase{"T10 does nothing", {NoteWith('T', 0x10)}, 3, &kTempo, {125, 125, 125}},
        EffectCase{"T05 slides down", {NoteWith('T', 0x05)}, 4, &kTempo, {125, 120, 115, 110}},
        EffectCase{
            "T05 stops at 32", {NoteWith('T', 0x05)}, 4, &kTempo, {40, 35, 32, 32}, 12, 6, 40},
        EffectCase{
            "T15 stops at 255", {NoteWith('T', 0x15)}, 3, &kTempo, {250, 255, 255}, 12, 6, 250},
        EffectCase{"T80 sets the tempo", {NoteWith('T', 0x80)}, 2, &kTempo, {128, 128}},
        // Arpeggio: linear steps of 16 per semitone even in period mode.
        EffectCase{"J47",
                   {NoteWith('J', 0x47)},
                   4,
                   &kSentFrequency,
                   {f0, Scaled(f0, SlideUpTable[64]), Scaled(f0, SlideUpTable[112]), f0},
                   4},
        // Pattern delay and loops (speed 1: one tick per row).
        EffectCase{"SE2 plays its row three times",
                   {CommandAt(1, 'S', 0xE2)},
                   6,
                   &kRow,
                   {0, 1, 1, 1, 2, 3},
                   12,
                   1},
        EffectCase{"the later SEx of a row counts",
                   {CommandAt(1, 'S', 0xE2), ItCell{1, 1, -1, -1, -1, 'S', 0xE3}},
                   7,
                   &kRow,
                   {0, 1, 1, 1, 1, 2, 3},
                   12,
                   1},
        EffectCase{
            "SB0 / SB2 loops, and again from the row after",
            {CommandAt(4, 'S', 0xB0), CommandAt(7, 'S', 0xB2), CommandAt(10, 'S', 0xB2)},
            26,
            &kRow,
            {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 8, 9, 10, 8, 9, 10, 8, 9, 10, 11},
            12,
            1},
        EffectCase{"B and C on one row",
                   {CommandAt(0, 'C', 5), ItCell{0, 1, -1, -1, -1, 'B', 0}},
                   3,
                   &kRow,
                   {0, 5, 6},
                   12,
                   1},
        EffectCase{
            "S6y lengthens the row", {CommandAt(0, 'S', 0x62)}, 4, &kRow, {0, 0, 0, 1}, 12, 1},
        EffectCase{"speed A03", {CommandAt(0, 'A', 3)}, 7, &kRow, {0, 0, 0, 1, 1, 1, 2}}));

// Packs the channel's pan (0 to 64) and the driver's (0 to 255) into one number. The driver's part
// stays below 1000, so the two cannot run into each other.
std::vector<long> Pans(int parameter) {
  ItSongPlan plan = ItSongWithCells({NoteWith('X', parameter)});
  return Trace(plan, 1,
               [](const ItTickView& v) { return long{v.channel.pan} * 1000 + v.driven.panning; });
}

TEST(ItEffectsPan, SetPanAndPanningSlide) {
  EXPECT_EQ(Pans(0x00), std::vector<long>{0});
  EXPECT_EQ(Pans(0x80), std::vector<long>{32 * 1000 + 128});
  // 64 times 4 would be 256, so the driver's value is held at 255.
  EXPECT_EQ(Pans(0xFF), std::vector<long>{64 * 1000 + 255});
  // S8y is X with 16y; P slides right with P0y on later ticks.
  ItSongPlan plan = ItSongWithCells({NoteWith('S', 0x84), CommandAt(1, 'P', 0x02)});
  // S84 is X40, and 40h / 4 gives pan 16. P02 leaves row 1's first tick alone and adds 2 on index
  // 7.
  EXPECT_EQ(Trace(plan, 8, [](const ItTickView& v) { return long{v.channel.pan}; }),
            (std::vector<long>{16, 16, 16, 16, 16, 16, 16, 18}));
}

// Ticks on which the driver voice was (re)started.
std::vector<int> StartTicks(const ItSongPlan& plan, int ticks) {
  // Watches driver voice 0 only. A restart that landed on another voice would be missed here,
  // which is why the retrigger test also reads the driver's log.
  ItSong song(plan);
  return StartTicksOf(song.Voice(ticks, 0));
}

TEST(ItEffectsRetrigger, RestartsEveryYTicksOnTheSameVoice) {
  EXPECT_EQ(StartTicks(ItSongWithCells({NoteWith('Q', 0x03)}, 12), 12),
            (std::vector<int>{0, 3, 6, 9}));
  // With no earlier Q to recall, a parameter of 0 restarts on each tick, like an interval of 1.
  EXPECT_EQ(StartTicks(ItSongWithCells({NoteWith('Q', 0x00)}, 4), 4),
            (std::vector<int>{0, 1, 2, 3}));
  // The volume changes by the high nibble on each retrigger: 40 - 8.
  ItSongPlan plan = ItSongWithCells({NoteWith('Q', 0x42)}, 6);
  // The restarts fall on ticks 2 and 4 and take 8 each time. Tick 0 is the note's own start, so it
  // leaves the 40 as it is.
  plan.samples[0].defaultVolume = 40;
  EXPECT_EQ(Trace(plan, 5, kVolume), (std::vector<long>{40, 40, 32, 32, 24}));
  // Retriggers stay on voice 0; no other voice ever starts.
  ItSong song(ItSongWithCells({NoteWith('Q', 0x01)}, 6));
  for (int t = 0; t < 6; t++) {
    // Each logged line that begins with StartVoice must go on with voice 0; lines of other kinds
    // pass.
    for (const std::string& line : song.Run(1))
      EXPECT_TRUE(line.rfind("StartVoice", 0) != 0 || line.rfind("StartVoice 0 ", 0) == 0) << line;
  }
}

TEST(ItEffectsCut, SC0CutsAtTheEndOfTickOne) {
  ItSong song(ItSongWithCells({NoteWith('S', 0xC0)}));
  const std::vector<VoiceTick> run = song.Voice(2, 0);
  EXPECT_TRUE(run[0].started());
  EXPECT_EQ(run[1].stops, 1);
  // Both sides are checked, since the player could free its voice and leave the driver's sounding,
  // or the reverse.
  EXPECT_FALSE(song.driver.voices[0].active);
  EXPECT_FALSE(song->voices[0].active);
}

TEST(ItEffectsVolume, TremorTremoloAndGlobalVolume) {
  // I21: two ticks on, one off (three and two with old effects).
  ItSongPlan tremor = ItSongWithCells({NoteWith('I', 0x21)});
  const ItProbe heard = [](const ItTickView& v) { return long{v.voice.noteVolume}; };
  EXPECT_EQ(Trace(tremor, 6, heard), (std::vector<long>{64, 64, 0, 64, 64, 0}));
  // The same plan is played again with old effects added, so the longer phases come from this flag
  // alone.
  tremor.songFlags |= 16;
  EXPECT_EQ(Trace(tremor, 6, heard), (std::vector<long>{64, 64, 64, 0, 0, 64}));
  // V sets, W slides (up to 128), M and N the channel volume.
  ItSongPlan global = ItSongWithCells({NoteWith('V', 0x70), CommandAt(1, 'W', 0x50)});
  // V70 sets 112. W50 waits out the first tick of row 1, then adds 5 a tick: 117, 122.
  EXPECT_EQ(Trace(global, 9, [](const ItTickView& v) { return long{v.song.globalVolume}; }),
            (std::vector<long>{112, 112, 112, 112, 112, 112, 112, 117, 122}));
  ItSongPlan channel = ItSongWithCells({NoteWith('M', 0x30), CommandAt(1, 'N', 0x0F)});
  EXPECT_EQ(Trace(channel, 9, [](const ItTickView& v) { return long{v.channel.channelVolume}; }),
            (std::vector<long>{48, 48, 48, 48, 48, 48, 48, 33, 18}));
}

TEST(ItEffectsOffset, OAndSAyStartThePlaybackFurtherIn) {
  ItSongPlan plan = ItSongWithCells({NoteWith('O', 0x01), ItCell{1, 0, 60, 1, -1, 'S', 0xA1},
                                     ItCell{2, 0, 60, 1, -1, 'O', 0x00}});
  // Longer than 65536 frames, so that the largest offset tested still lies inside the sample.
  plan.samples[0].length = 70000;
  ItSong song(plan);
  std::vector<unsigned> starts;
  // Three rows of 6 ticks give three starts. The last is 1 * 65536 + 0 * 256: the 256 of the first
  // row's O01 is not added again.
  for (const VoiceTick& t : song.Voice(18, 0))
    if (t.started()) starts.push_back(t.start);
  // O01 = 256; SA1 alone gives no offset; O00 after SA1 = 65536.
  EXPECT_EQ(starts, (std::vector<unsigned>{256, 0, 65536}));
}

TEST(ItEffectsMacros, ZSetsTheFilterThroughTheMacros) {
  // Cutoff and resonance share one number, with the resonance in the last three digits.
  const ItProbe filter = [](const ItTickView& v) {
    return long{v.driven.cutoff} * 1000 + v.driven.resonance;
  };
  // Default macros: Z00..Z7F cutoff, Z80..ZFF resonance.
  ItSongPlan plan = ItSongWithCells({NoteWith('Z', 0x40), CommandAt(1, 'Z', 0x8A)});
  const std::vector<long> seen = Trace(plan, 7, filter);
  EXPECT_EQ(seen[0], 64 * 1000 + 0);
  // 8Ah - 80h is 10, and the cutoff of 64 from row 0 has to survive the change.
  EXPECT_EQ(seen[6], 64 * 1000 + 10);

  // SF1 selects a parametered macro that sets the resonance; macro 0 has
  // another shape and does nothing.
  ItSongPlan custom =
      ItSongWithCells({NoteWith('Z', 0x40), CommandAt(1, 'S', 0xF1), CommandAt(2, 'Z', 0x20)});
  // 153 is 9 + 16 + 128: the macros that SFx selects start at index 9, so SF1 picks index 10, and
  // the fixed ones for Z80 and up start at 25. Both Z parameters in this song are below 80h, so
  // neither uses the fixed macro at index 30.
  custom.midi.assign(153, "");
  custom.midi[9] = "F0F002z";
  custom.midi[10] = "F0F001z";
  custom.midi[9 + 16 + 5] = "F0F00010";
  const std::vector<long> steps = Trace(custom, 13, filter);
  // The cutoff is still 127 where the default macros gave 64, which shows that Z40 had no effect.
  // Index 12 is the first tick of row 2, where Z20 sets the resonance to 32.
  EXPECT_EQ(steps[0], 127 * 1000 + 0);
  EXPECT_EQ(steps[12], 127 * 1000 + 32);
}

// Notes of channel 0 that went to the background (new-note action
// continue) until S70 / S71 / S72 reaches them; S73..S76 set the action of
// the note playing.
TEST(ItEffectsVoiceActions, PastNoteActionsAndNewNoteActionOverrides) {
  // A cut ends the voice without releasing its key, a note off releases the key and starts the
  // fade, and a fade leaves the key down.
  const struct {
    int parameter;
    bool active, keyOn, fading;
  } past[] = {{0x70, false, true, false}, {0x71, true, false, true}, {0x72, true, true, true}};
  for (const auto& c : past) {
    ItSongPlan plan = ItSongWithCells({NoteWith(0, 0), ItCell{1, 0, 62, 1, -1, 0, 0},
                                       CommandAt(2, 'S', c.parameter)}, 1);
    // 1 is continue. It makes the note on row 1 push the first note into the background, where the
    // S7x on row 2 can reach it.
    plan.instruments[0].newNoteAction = 1;
    ItSong song(plan);
    // At speed 1 each row is one tick, so three ticks end just after the S7x.
    song.Run(3);
    const IT_VOICE& old = song->voices[0];
    // Holds for S70 as well: the cut voice keeps its background mark.
    EXPECT_TRUE(old.background) << c.parameter;
    EXPECT_EQ(old.active != 0, c.active) << c.parameter;
    EXPECT_EQ(old.keyOn != 0, c.keyOn) << c.parameter;
    EXPECT_EQ(old.fading != 0, c.fading) << c.parameter;
    EXPECT_TRUE(song->voices[1].active && !song->voices[1].background) << c.parameter;
  }
  // S73 makes the playing note's action a cut from the tick after its start
  // on: the next note takes its voice instead of sending it to the
  // background.
  ItSongPlan plan = ItSongWithCells({NoteWith('S', 0x73), ItCell{1, 0, 62, 1, -1, 0, 0}}, 2);
  plan.instruments[0].newNoteAction = 1;
  ItSong song(plan);
  song.Run(1);
  EXPECT_EQ(song->voices[0].newNoteAction, 1);  // the start sets it after the override
  song.Run(1);
  // 0 is cut. Speed 2 matters here: row 0 needs a second tick for the override to take hold before
  // the next note arrives.
  EXPECT_EQ(song->voices[0].newNoteAction, 0);
  song.Run(1);
  // The new note reuses voice 0, and voice 1 staying idle shows that nothing was moved to the
  // background.
  EXPECT_EQ(song->channels[0].voice, &song->voices[0]);
  EXPECT_FALSE(song->voices[1].active);
}

}  // namespace
