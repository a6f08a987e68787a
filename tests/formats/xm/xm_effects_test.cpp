/*
 * Plays small XM songs in the player's own style and compares what comes out, tick by tick, with
 * traces written by hand. Cases about pitch and volume go through one runner, which builds a fresh
 * song for each and reads channel 0. The other tests drive a song directly, because they look at
 * song or driver state such as position, tempo, global volume and filter. Ticks count from 0 at
 * the song's start, so at speed 6 row 1 begins at tick 6, and state must be read after the run
 * that produces it.
 */
#include <gtest/gtest.h>

#include "tests/formats/xm/xm_harness.h"

namespace {

using Ints = std::vector<int>;

XmNoteCell Volume(int row, int volume) { return {.row = row, .volume = volume}; }

// A song and the traces expected of it. Each trace given is compared whole, so if both are given
// they must have the same length.
struct EffectCase {
  const char* label;
  std::vector<XmNoteCell> notes;
  Ints periods = {};  // the driver's, per tick; empty = not checked
  Ints volumes = {};
  int speed = 3;
};

// Plays each case and checks the traces it gives. Pitch is compared as the frequency the driver
// received, so a wrong conversion fails as well as a wrong period.
void RunCases(const std::vector<EffectCase>& cases) {
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.label);
    XmSong song(XmSongWithNotes(c.notes, c.speed));
    // An empty trace has size 0, so the one that is given sets the length of the run.
    const int ticks = static_cast<int>(std::max(c.periods.size(), c.volumes.size()));
    std::vector<unsigned> frequencies, expected;
    Ints volumes;
    for (const ChannelTick& t : song.Run(ticks)) {
      frequencies.push_back(t.frequency);
      volumes.push_back(t.volume);
    }
    for (int period : c.periods) expected.push_back(song->GetFrequency(period));
    if (!c.periods.empty()) {
      EXPECT_EQ(frequencies, expected);
    }
    if (!c.volumes.empty()) {
      EXPECT_EQ(volumes, c.volumes);
    }
  }
}

constexpr int C4 = kLinearC4;

// 1xy, 2xy, 3xy and E1y/E2y move the period by four units for each unit of the parameter, X1y and
// X2y by one. 102 at speed 3 thus skips tick 0 and takes 8 on each of two ticks. 3xy with 40 would
// move 160 at once but stops at D-4, 128 away. The column's F1 counts as 16, hence 64 a tick.
TEST(XmEffects, PitchSlidesClampAndKeepTheirMemories) {
  RunCases({
      {"1xy slides speed - 1 times",
       {Note(0, 1, 2), Effect(1, 1, 0)},
       {C4, C4 - 8, C4 - 16, C4 - 16, C4 - 24, C4 - 32}},
      {"2xy with memory",
       {Note(0, 2, 3), Effect(1, 2, 0)},
       {C4, C4 + 12, C4 + 24, C4 + 24, C4 + 36}},
      {"E1y and E2y on tick 0 with memory",
       {Note(0, 0xE, 0x12), Effect(1, 0xE, 0x10), Effect(2, 0xE, 0x25)},
       {C4 - 8, C4 - 8, C4 - 8, C4 - 16, C4 - 16, C4 - 16, C4 + 4, C4 + 4, C4 + 4}},
      {"X1y and X2y",
       {Note(0, XmEffect('X'), 0x13), Effect(1, XmEffect('X'), 0x10),
        Effect(2, XmEffect('X'), 0x22)},
       {C4 - 3, C4 - 3, C4 - 3, C4 - 6, C4 - 6, C4 - 6, C4 - 4, C4 - 4, C4 - 4}},
      {"3xy reaches the target and stays",
       {Note(0),
        {.row = 1, .note = kXmD4, .instrument = 1, .effect = 3, .parameter = 40},
        Effect(2, 3, 0)},
       {C4, C4, C4, C4, C4 - 128, C4 - 128, C4 - 128, C4 - 128, C4 - 128}},
      {"volume-column Fx, 3 and 5 share one speed, Fx in steps of 16",
       {Note(0),
        {.row = 1, .note = XmNote(4, 7), .volume = 0xF1},
        Effect(2, 3, 0),
        Effect(3, 5, 0)},
       {C4, C4, C4, C4, C4 - 64, C4 - 128, C4 - 128, C4 - 192, C4 - 256, C4 - 256, C4 - 320,
        C4 - 384}},
      {"arpeggio", {Note(0, 0, 0x47)}, {C4, C4 - 256, C4 - 448, C4}},
      {"vibrato starts from position 0",
       {Note(0, 4, 0x28), Effect(1, 4, 0)},
       {C4, C4, C4 + 12, C4 + 24}},
      {"volume-column vibrato stays in place",
       {Note(0, 0, 0, 0xA2), Volume(1, 0xB8)},
       {C4, C4, C4, C4, C4, C4 + 12, C4 + 12}},
      {"E5F plays the note with finetune 112", {Note(0, 0xE, 0x5F)}, {C4 - 56}},
      // Square: 255 x 8 >> 7 = 15, times 4; waveform 3 plays as the square.
      {"vibrato waveform 2",
       {Note(0, 0xE, 0x42), Effect(1, 4, 0x18)},
       {C4, C4, C4, C4, C4 + 60, C4 + 60}},
      {"vibrato waveform 3",
       {Note(0, 0xE, 0x43), Effect(1, 4, 0x18)},
       {C4, C4, C4, C4, C4 + 60, C4 + 60}},
  });

  XmSongPlan high =
      XmSongWithNotes({{.row = 0, .note = 96, .instrument = 1, .effect = 1, .parameter = 64}});
  high.instruments[0].samples[0].relativeNote = 21;
  // In linear periods this is 7680 - (95 + 21) * 64 - 112 / 2 = 200. The effect then takes 4 * 64
  // = 256 a tick, so the first slide would go below zero and has to meet the lower limit instead.
  high.instruments[0].samples[0].finetune = 112;  // period 200
  XmSong song(high);
  EXPECT_EQ(song.Periods(3), (Ints{200, 40, 40})) << "clamped at 40, no wrap to 50000";

  // Speed 31 gives 30 slides of 4 * 255 = 1020 within one row, enough to reach the upper limit.
  XmSongPlan low =
      XmSongWithNotes({{.row = 0, .note = 1, .instrument = 1, .effect = 2, .parameter = 0xFF}}, 31);
  // Linear periods would not do: C-0 is 7680 there, and 30 slides end at 38280, short of 50000.
  low.flags = 0;  // Amiga: C-0 is period 27392
  XmSong down(low);
  const Ints periods = down.Periods(31);
  // Tick 0 does not slide, so the index is also the number of slides made. 22 of them give 49832,
  // and the next would give 50852.
  EXPECT_EQ(periods[22], 27392 + 22 * 1020);
  EXPECT_EQ(periods[23], 50000) << "clamped at 50000";
  EXPECT_EQ(periods[30], 50000);
}

// A, 5 and 6 skip tick 0 and recall one parameter. With both digits set the upward one is used
// alone: 3F adds 3 a tick. The column's 6x slides on tick 0 too in this style, so 65h at speed 6
// takes 5 six times. ECy writes 0 from tick y on, after the row's own volume was set.
TEST(XmEffects, VolumeSlidesShareOneMemoryAndUpWins) {
  RunCases({
      {"A0F then A00", {Note(0, 0xA, 0x0F), Effect(1, 0xA, 0)}, {}, {64, 49, 34, 34, 19, 4}},
      {"A3F slides up only",
       {Note(0, 0xC, 0x20), Effect(1, 0xA, 0x3F)},
       {},
       {32, 32, 32, 32, 35, 38}},
      {"600 and 500 use A's memory",
       {Note(0, 0xA, 0x04), Effect(1, 6, 0), Effect(2, 5, 0)},
       {},
       {64, 60, 56, 56, 52, 48, 48, 44, 40}},
      {"volume column 65h at speed 6 lowers 30",
       {Note(0, 0, 0, 0x65)},
       {},
       {59, 54, 49, 44, 39, 34},
       6},
      {"volume column 7x and fine 8x/9x",
       {Note(0, 0xC, 0x10, 0x72), Volume(1, 0x83), Volume(2, 0x94)},
       {},
       {16, 18, 20, 17, 17, 17, 21, 21, 21}},
      {"C50 gives 64, C90 gives 0",
       {Note(0, 0xC, 0x50), Effect(1, 0xC, 0x90)},
       {},
       {64, 64, 64, 0}},
      {"EAy and EBy with memory",
       {Note(0, 0xE, 0xB4), Effect(1, 0xE, 0xB0), Effect(2, 0xE, 0xA2)},
       {},
       {60, 60, 60, 56, 56, 56, 58}},
      {"ECy cuts from tick y", {Note(0, 0xE, 0xC2)}, {}, {64, 64, 0, 0}, 4},
      {"EC0 cuts at once", {Note(0, 0xE, 0xC0)}, {}, {0}},
      {"ECy after a volume-column volume", {Note(0, 0xE, 0xC2, 0x30)}, {}, {32, 32, 0, 0}, 4},
      {"tremolo changes only the output volume",
       {Note(0, 0xC, 0x20), Effect(1, 7, 0x48), Effect(2, 0, 0)},
       {},
       {32, 32, 32, 32, 32, 44, 44, 44, 44}},
  });
}

// T21 stays on for 2 + 1 ticks and off for 1 + 1. A row's tick 0 does not count and keeps the
// state it finds, so row 0 shows four loud ticks and row 1 opens with a third silent one before
// the cycle goes on.
TEST(XmEffects, TremorCyclesOnAndOffAcrossRows) {
  XmSong song(XmSongWithNotes({Note(0, XmEffect('T'), 0x21), Effect(1, XmEffect('T'), 0)}, 6));
  EXPECT_EQ(song.Volumes(12), (Ints{64, 64, 64, 64, 0, 0, 0, 64, 64, 64, 0, 0}));
}

// The note starts on tick 0, then again whenever the count reaches the second digit. If tick 0
// counts, R02 restarts on 1, 3 and 5; a volume in the column keeps it out, giving 2 and 4. The
// first digit changes the volume at each restart: from 40, type 9 adds 1 and type 7 leaves 20,
// while type F cannot pass 64.
TEST(XmEffects, MultiRetriggerCountsAndChangesTheVolume) {
  const int R = XmEffect('R');
  const struct {
    const char* label;
    XmNoteCell note;
    Ints starts;
    int volumeAfter;
  } cases[] = {
      {"R02 counts tick 0", Note(0, R, 0x02), {0, 1, 3, 5}, 64},
      {"a volume-column volume keeps tick 0 out", Note(0, R, 0x02, 0x30), {0, 2, 4}, 32},
      {"type F keeps 64", Note(0, R, 0xF3), {0, 2, 5}, 64},
      {"type 9 from 40", Note(0, R, 0x93, 0x38), {0, 3}, 41},
      {"type 7 halves", Note(0, R, 0x73, 0x38), {0, 3}, 20},
  };
  for (const auto& c : cases) {
    XmSong song(XmSongWithNotes({c.note}, 6));
    // StartTicks plays the row, so the volume check has to come after it.
    EXPECT_EQ(song.StartTicks(6), c.starts) << c.label;
    EXPECT_EQ(song.Channel().volume, c.volumeAfter) << c.label;
  }
}

TEST(XmEffects, NoteDelayAndRetrigger) {
  // Row 1 begins at tick 6 and ED2 holds its note back to tick 8.
  XmSong delayed(XmSongWithNotes({Note(0), Note(1, 0xE, 0xD2, 0x20)}, 6));
  const std::vector<ChannelTick> run = delayed.Run(10);
  EXPECT_FALSE(run[6].started());
  EXPECT_EQ(run[6].volume, 16);  // the volume column on tick 0
  EXPECT_TRUE(run[8].started());
  EXPECT_EQ(run[8].volume, 64);  // the instrument's default at tick 2

  // At speed 6 the ticks run from 0 to 5, so a delay of 6 never comes and the note is dropped.
  XmSong late(XmSongWithNotes({Note(0, 0xE, 0xD6)}, 6));
  EXPECT_TRUE(late.StartTicks(6).empty());

  XmSong retrigger(XmSongWithNotes({Note(0, 0xE, 0x92, 0x30)}, 6));
  EXPECT_EQ(retrigger.StartTicks(6), (Ints{0, 2, 4}));
  EXPECT_EQ(retrigger.Channel().volume, 32);  // kept through the re-initialisation
}

// The digits of Dxx are read as decimal, so 0x32 is row 32, and a row past the pattern's end
// becomes 0. Channels are handled from left to right, so the later command replaces the earlier
// one's target as a whole, position and row.
TEST(XmEffects, JumpsAndBreaksOnOneRow) {
  const struct {
    const char* label;
    std::vector<XmNoteCell> notes;
    std::pair<int, int> next;  // position and row after row 0
  } cases[] = {
      {"D32", {Effect(0, 0xD, 0x32)}, {1, 32}},
      {"D99 beyond the rows", {Effect(0, 0xD, 0x99)}, {1, 0}},
      {"B05 then D10: D wins", {Effect(0, 0xB, 5, 0), Effect(0, 0xD, 0x10, 1)}, {1, 10}},
      {"D10 then B05: B wins", {Effect(0, 0xD, 0x10, 0), Effect(0, 0xB, 5, 1)}, {5, 0}},
  };
  for (const auto& c : cases) {
    XmSongPlan plan = XmSongWithNotes(c.notes, 1);
    // Six positions, so that B05 has a valid target.
    plan.orders = {0, 0, 0, 0, 0, 0};
    XmSong song(plan);
    // At speed 1 the second tick is the first of the row that was jumped to.
    song.Run(2);
    EXPECT_EQ(std::make_pair(static_cast<int>(song->position), static_cast<int>(song->row)), c.next)
        << c.label;
  }
}

TEST(XmEffects, SpeedBpmAndGlobalVolume) {
  // F00 ends the song only after the tick it stands on, so that tick still plays.
  XmSong end(XmSongWithNotes({Note(0, 0xF, 0)}, 3));
  end.Run(1);
  EXPECT_FALSE(end->IsFinished());
  end.Run(1);
  EXPECT_TRUE(end->IsFinished());

  // One row on three channels. Fxx below 0x20 sets the speed and from 0x20 the tempo, so 1F and 20
  // test both sides of the border. G50 asks for 80 and is limited to 64.
  XmSong speed(XmSongWithNotes(
      {Effect(0, 0xF, 0x1F), Effect(0, 0xF, 0x20, 1), Effect(0, XmEffect('G'), 0x50, 2)}));
  speed.Run(1);
  EXPECT_EQ(speed->speed, 31);
  EXPECT_EQ(speed->tempo, 32);
  // The driver's timing has to follow, not just the song's own field.
  EXPECT_EQ(speed.driver.tempo, 32);
  EXPECT_EQ(speed->globalVolume, 64);

  // Hxy skips tick 0 like the channel slides: H03 goes 32, 29, 26, and H20 then 26, 28, 30.
  XmSong slide(XmSongWithNotes({Effect(0, XmEffect('G'), 0x20), Effect(1, XmEffect('H'), 0x03),
                                Effect(2, XmEffect('H'), 0x20)},
                               3));
  Ints volumes;
  for (int t = 0; t < 9; t++) {
    slide.Run(1);
    volumes.push_back(slide->globalVolume);
  }
  EXPECT_EQ(volumes, (Ints{32, 32, 32, 32, 29, 26, 26, 28, 30}));
}

// A type with no command, past Z included, leaves the channel and the song
// as a row without an effect does.
TEST(XmEffects, TypesWithoutACommandDoNothing) {
  // Gathers what an effect could change: the channel's output on each tick and, as a last entry,
  // the song's speed, tempo and global volume. The effect stands on a row with a note and on one
  // without, as a command may act on either.
  const auto heard = [](int effect, int parameter) {
    XmSong song(XmSongWithNotes({Note(0, effect, parameter), Effect(1, effect, parameter)}, 3));
    std::vector<Ints> seen;
    for (const ChannelTick& t : song.Run(6))
      seen.push_back({static_cast<int>(t.frequency), t.driverVolume, t.panning, t.started()});
    seen.push_back({song->speed, song->tempo, song->globalVolume});
    return seen;
  };
  const std::vector<Ints> plain = heard(0, 0);
  // Both digits of 0x21 are set, so a command that reads either one would show against the plain
  // run.
  for (const char letter : std::string("IJMNOQSUVWY"))
    EXPECT_EQ(heard(XmEffect(letter), 0x21), plain) << letter;
  EXPECT_EQ(heard(XmEffect('X'), 0x35), plain) << "X3y";
  EXPECT_EQ(heard(36, 0x21), plain) << "one past Z";
  EXPECT_EQ(heard(255, 0x21), plain) << "type 255";
}

// E60 marks row 8 and E62 on row 15 goes back twice, so rows 8 to 15 are heard three times before
// row 16. At speed 1 each tick is a row.
TEST(XmEffects, PatternLoopPlaysItsRowsThreeTimes) {
  XmSong song(XmSongWithNotes({Effect(8, 0xE, 0x60), Effect(15, 0xE, 0x62)}, 1));
  Ints rows;
  for (int t = 0; t < 8 + 3 * 8 + 2; t++) {
    song.Run(1);
    rows.push_back(song->row);
  }
  Ints expected;
  for (int r = 0; r < 8; r++) expected.push_back(r);
  for (int pass = 0; pass < 3; pass++)
    for (int r = 8; r <= 15; r++) expected.push_back(r);
  expected.push_back(16);
  expected.push_back(17);
  EXPECT_EQ(rows, expected);
}

// EE2 adds two repeats, so row 0 lasts 3 x 2 = 6 ticks. Row 1's note starts on tick 6, with no
// start on ticks 2 and 4.
TEST(XmEffects, PatternDelayRepeatsTheRowWithoutItsNotes) {
  XmSong song(XmSongWithNotes({Note(0, 0xE, 0xE2), Note(1)}, 2));
  EXPECT_EQ(song.StartTicks(8), (Ints{0, 6}));
}

TEST(XmEffects, PanningKeyOffEnvelopePositionAndFilter) {
  XmSong pan(XmSongWithNotes({Note(0, 8, 0x40),
                              Effect(1, XmEffect('P'), 0x20),
                              Effect(2, XmEffect('P'), 0x05),
                              {.row = 3, .volume = 0xC3},
                              {.row = 4, .volume = 0xD2},
                              {.row = 5, .volume = 0xEF}},
                             3));
  // Three ticks a row. P20 adds 2 on ticks 1 and 2 (64, 66, 68) and P05 takes 5 (68, 63, 58). In
  // the column, C3 sets 3 * 16 = 48, D2 moves left by 2 and EF right by 15, both again sparing
  // tick 0.
  Ints pannings;
  for (const ChannelTick& t : pan.Run(18)) pannings.push_back(t.panning);
  EXPECT_EQ(pannings,
            (Ints{64, 64, 64, 64, 66, 68, 68, 63, 58, 48, 48, 48, 48, 46, 44, 44, 59, 74}));

  // The volume column's E0 does nothing; D0 pans hard left from tick 1.
  XmSong hardLeft(XmSongWithNotes({Note(0, 8, 0x80), Volume(1, 0xE0), Volume(2, 0xD0)}, 3));
  pannings.clear();
  for (const ChannelTick& t : hardLeft.Run(9)) pannings.push_back(t.panning);
  EXPECT_EQ(pannings, (Ints{128, 128, 128, 128, 128, 128, 128, 0, 0}));

  // The instrument has no volume envelope, so the key-off on tick 2 shows as volume 0.
  XmSong keyOff(XmSongWithNotes({Note(0, XmEffect('K'), 2)}, 4));
  EXPECT_EQ(keyOff.Volumes(4), (Ints{64, 64, 0, 0}));

  XmSongPlan envelope =
      XmSongWithNotes({Note(0), Effect(1, XmEffect('L'), 5), Effect(2, XmEffect('L'), 1)});
  envelope.instruments[0].volumeEnvelope = {{{0, 64}, {2, 0}}, 1};
  XmSong position(envelope);
  position.Run(3);
  position.Run(1);
  EXPECT_EQ(position.Channel().volumeEnvelopePosition, 2) << "limited to the table's last tick";
  position.Run(3);
  EXPECT_EQ(position.Channel().volumeEnvelopePosition, 2) << "1, then stepped";

  // Without a volume envelope the position has no table to point into.
  XmSong off(XmSongWithNotes({Note(0, XmEffect('L'), 7)}));
  off.Run(1);
  EXPECT_EQ(off.Channel().volumeEnvelopePosition, 0);

  // Zxx below 0x80 sets the cutoff, here 64, and above it the resonance, here 0x85 - 0x80 = 5.
  // Both are read after the second row, so setting the one must leave the other in place.
  XmSong filter(
      XmSongWithNotes({Effect(0, XmEffect('Z'), 0x40), Effect(1, XmEffect('Z'), 0x85)}, 2));
  filter.Run(4);
  EXPECT_EQ(filter.driver.voices[0].cutoff, 64);
  EXPECT_EQ(filter.driver.voices[0].resonance, 5);
}

}  // namespace
