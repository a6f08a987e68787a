// The tracker's rules of --accurate (formats/xm/xm_play_rules.h): each case
// is a small song whose trace the tracker's rule gives, beside the trace the
// player's own rules give to the same song.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "mixer/flags.h"
#include "tests/formats/xm/xm_harness.h"

namespace {

using Ints = std::vector<int>;


// What a case reads after each tick.
// kPeriod compares the driver's frequencies with those of the periods given;
// kRow reads each row's first tick, as position * 100 + row; kStart the
// offset a voice started at on the tick.
enum class Probe { kDriverVolume, kVolume, kPeriod, kStarted, kStart, kStopped, kPanning, kRow };

// One song plan with the trace expected from each style. The traces are compared whole and the
// length of `tracker` sets how long the song runs, so `player` must be just as long. An entry
// stands for a tick, or for a row when the probe is kRow.
struct AccurateCase {
  const char* label;
  XmSongPlan plan;
  Probe probe;
  Ints player;   // the trace in the player's style
  Ints tracker;  // with --accurate
};

// Plays the case from its start in the given style and gives one value per entry of `tracker`.
// Each call builds its own song, so no channel or driver state passes from one style's run to the
// other's.
Ints Trace(const AccurateCase& c, PlayStyle style) {
  XmSong song(c.plan, true, style);
  const int ticks = static_cast<int>(c.tracker.size());
  // Position and row belong to the song, not to a channel's tick, so this probe steps the song
  // itself and returns before the per-tick loop below.
  if (c.probe == Probe::kRow) {
    Ints rows;
    for (int i = 0; i < ticks; i++) {
      song.Tick();
      rows.push_back(song->GetPosition() * 100 + song->GetRow());
      // Plays the rest of the row. The song's current speed is read on each pass, and one tick is
      // already spent: at speed 3 two more follow. A row repeated by a pattern delay is therefore
      // listed once for each time it plays.
      for (int t = 1; t < song->speed; t++) song.Tick();
    }
    return rows;
  }
  Ints values;
  // Run records channel 0 by default, so effects that a case puts on channel 1 show here only
  // through what they do to the song or to channel 0.
  for (const ChannelTick& t : song.Run(ticks)) {
    switch (c.probe) {
      case Probe::kDriverVolume: values.push_back(t.driverVolume); break;
      case Probe::kVolume: values.push_back(t.volume); break;
      // The fraction is dropped here; the test drops it from the expected frequencies in the same
      // way, or the two would not compare equal.
      case Probe::kPeriod: values.push_back(static_cast<int>(t.frequency)); break;
      case Probe::kStarted: values.push_back(t.started()); break;
      case Probe::kStart: values.push_back(static_cast<int>(t.start)); break;
      case Probe::kStopped: values.push_back(t.stopped()); break;
      case Probe::kPanning: values.push_back(t.panning); break;
      // Not reached, as kRow returned above; it is listed so that the switch names each probe.
      case Probe::kRow: break;
    }
  }
  return values;
}

// Builds a case's plan at 3 ticks a row unless told otherwise, so that six entries of a trace are
// rows 0 and 1, with row 1 starting at the fourth.
XmSongPlan Song(std::vector<XmNoteCell> notes, int speed = 3,
                const std::function<void(XmSongPlan&)>& change = {}) {
  XmSongPlan plan = XmSongWithNotes(std::move(notes), speed);
  // `change` runs after the notes are in place and may alter whatever the plan holds. The default
  // is an empty function, and calling that would throw, hence the test.
  if (change) change(plan);
  return plan;
}

// Periods fall as the pitch rises: a note n semitones above C-4 is C4 - n * 64, which puts kXmD4,
// the usual portamento target, at C4 - 128.
constexpr int C4 = kLinearC4;
constexpr int kSemitone = 64;
const int K = XmEffect('K'), L = XmEffect('L'), R = XmEffect('R'), T = XmEffect('T');

// Instrument 2: a quieter sample under a volume envelope held at half.
void AddHalfEnvelopeInstrument(XmSongPlan& plan) {
  XmInstrumentPlan instrument;
  // The volume differs from instrument 1's 64 so that a trace tells which sample's volume was
  // taken. Through the half envelope, the old sample's 64 gives the driver 128, while this 32
  // would give about 64.
  instrument.samples[0].volume = 32;
  instrument.volumeEnvelope = {.points = {{0, 32}, {10, 32}}, .flags = 1};
  plan.instruments.push_back(instrument);
}

// The panning envelope holds hard left at its sustain, then goes right.
void PanningSustainAtLeft(XmSongPlan& plan) {
  XmInstrumentPlan& instrument = plan.instruments[0];
  // A flat volume envelope keeps the note sounding after its key-off. Without one the key-off
  // would silence the channel, as the first case shows.
  instrument.volumeEnvelope = {.points = {{0, 64}, {40, 64}}, .flags = 1};
  // Flags 3 are on (1) and sustain (2), and `sustain` is the index of a point. Once released, the
  // envelope takes two ticks from 0 to 64, which the player's trace shows as 0, 128, 255.
  instrument.panningEnvelope = {.points = {{0, 0}, {2, 64}}, .flags = 3, .sustain = 0};
}

// Starts notes at half volume, so that a slide or a tremolo upwards has room to show below the
// ceiling of 64.
void SampleVolume32(XmSongPlan& plan) { plan.instruments[0].samples[0].volume = 32; }

// A flat volume envelope, released by a quarter of full volume a tick.
void FlatEnvelopeQuickFade(XmSongPlan& plan) {
  plan.instruments[0].volumeEnvelope = {.points = {{0, 64}, {40, 64}}, .flags = 1};
  // A full fade-out counter is 32768, so 8192 is a quarter. The styles differ by when the first
  // step falls: the tracker gives 192 on the key-off's own tick, the player still 255 there and
  // 192 a tick later. After four steps the counter is 0, which is why the tracker's voice stops on
  // entry 6 when the key-off is on entry 3.
  plan.instruments[0].fadeout = 8192;
}

// The volume envelope holds full at its sustain, then falls to 0 in 4 ticks;
// the fade-out takes an eighth a tick.
void SustainThenFall(XmSongPlan& plan) {
  // Each released tick lowers the envelope by 16 of 64. With the fade-out below, the tracker's E92
  // case gives 224 (64/64 x 7/8), then 144 (48/64 x 6/8), then 160: the restart brings the
  // envelope back to 64 while the fade-out moves on to 5/8. The player restores both and gives
  // 255.
  plan.instruments[0].volumeEnvelope = {.points = {{0, 64}, {4, 0}}, .flags = 3, .sustain = 0};
  plan.instruments[0].fadeout = 4096;
}

// The sample's loop ends at frame 512 of its 1000.
void LoopEndsAt512(XmSongPlan& plan) {
  XmSamplePlan& sample = plan.instruments[0].samples[0];
  // 9xx counts in steps of 256 frames. 901 therefore lands on the loop's first frame and can play,
  // while 902 lands on 512, the first frame after the loop. The sample has data there, so only the
  // loop's end can be what stops the voice.
  sample.loopStart = 256;
  sample.loopLength = 256;
  sample.loopType = 1;
}

// The volume envelope falls from full to 0 in 4 ticks, with a loop of one
// point at its middle.
void LoopOfOnePoint(XmSongPlan& plan) {
  // Flags 5 are on (1) and loop (4), and the loop's ends are indexes of points. The envelope loses
  // 16 of 64 a tick, so running on gives 255, 192, 128, 64, 0. Held by the loop, it stays at the
  // middle point's 128.
  plan.instruments[0].volumeEnvelope = {
      .points = {{0, 64}, {2, 32}, {4, 0}}, .flags = 5, .loopStart = 1, .loopEnd = 1};
}

// In the plans, Note takes row, effect, parameter, volume column and note, in that order. A volume
// column from 0x10 to 0x50 sets the volume to the value less 0x10, so 0x20 gives 16 and 0x30 gives
// 32. To add a rule's case, keep its song small enough that no other rule alters the trace.
const std::vector<AccurateCase>& Cases() {
  // Two traces worked out: arpeggio 047 at speed 6 has 5 ticks left on tick 1, and 5 % 3 = 2 picks
  // the second digit, 7, where the player's 1 % 3 picks the 4. Multi-retrigger type 6 at 5/8 takes
  // 64 to 40, 25 and 15, each rounded down, where the player's two thirds give 42, 28 and 18.
  static const std::vector<AccurateCase> cases = {
      {"key-off without a volume envelope silences its own tick",
       Song({Note(0), {.row = 1, .note = kXmKeyOffNote}}),
       Probe::kDriverVolume,
       {255, 255, 255, 255, 0, 0},
       {255, 255, 255, 0, 0, 0}},
      {"K00 is a key-off that leaves the row's note unplayed",
       Song({Note(0), Note(1, K, 0)}),
       Probe::kStarted,
       {1, 0, 0, 1, 0, 0},
       {1, 0, 0, 0, 0, 0}},
      {"K02 cuts on tick 2 itself",
       Song({Note(0, K, 2)}),
       Probe::kDriverVolume,
       {255, 255, 255, 0},
       {255, 255, 0, 0}},
      {"EDx restrikes, then takes the volume column's set volume",
       Song({Note(0, 0xE, 0xD1, 0x20)}),
       Probe::kVolume,
       {0, 64, 64},
       {0, 16, 16}},
      {"an instrument number alone keeps the playing instrument's envelope",
       Song({Note(0), {.row = 1, .instrument = 2}}, 3, AddHalfEnvelopeInstrument),
       Probe::kDriverVolume,
       {255, 255, 255, 128, 128, 128},
       {255, 255, 255, 255, 255, 255}},
      {"a delayed instrument number alone restrikes at the old sample's volume",
       Song({Note(0, 0, 0, 0x30), {.row = 1, .instrument = 2, .effect = 0xE, .parameter = 0xD1}}, 3,
            AddHalfEnvelopeInstrument),
       Probe::kVolume,
       {32, 32, 32, 32, 64, 64},
       {32, 32, 32, 32, 64, 64}},
      {"9xx past the end of an unlooped sample stops the voice",
       Song({Note(0), Note(1, 9, 0x10)}),
       Probe::kStopped,
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 1, 0, 0}},
      {"a note past A#9 with its relative note plays nothing",
       Song({Note(0, 0, 0, 0, XmNote(7, 11))}, 3,
            [](XmSongPlan& plan) { plan.instruments[0].samples[0].relativeNote = 30; }),
       Probe::kStarted,
       {1, 0, 0},
       {0, 0, 0}},
      {"the repeats of EEx run no fine slide on their tick 0",
       Song({Note(0, 0xE, 0xA2), Effect(0, 0xE, 0xE1, 1)}, 3, SampleVolume32),
       Probe::kVolume,
       {34, 34, 34, 36, 36, 36},
       {34, 34, 34, 34, 34, 34}},
      {"the volume column's Fx beside 3xx sets twice its speed, kept by a later 300 and F0",
       Song({Note(0), Note(1, 3, 0x02, 0xF1, kXmD4), Note(2, 3, 0), Note(3, 0, 0, 0xF0, kXmD4)}),
       Probe::kPeriod,
       {C4, C4, C4, C4, C4 - 72, C4 - 128, C4 - 128, C4 - 120, C4 - 112, C4 - 112, C4 - 120,
        C4 - 128},
       {C4, C4, C4, C4, C4 - 128, C4 - 128, C4 - 128, C4, C4, C4, C4 - 128, C4 - 128}},
      {"arpeggio takes its notes from the ticks left in the row",
       Song({Note(0, 0, 0x47)}, 6),
       Probe::kPeriod,
       {C4, C4 - 4 * kSemitone, C4 - 7 * kSemitone, C4, C4 - 4 * kSemitone, C4 - 7 * kSemitone},
       {C4, C4 - 7 * kSemitone, C4 - 4 * kSemitone, C4, C4 - 7 * kSemitone, C4 - 4 * kSemitone}},
      {"arpeggio moves from the slid period, rounded to its semitone",
       Song({Note(0), Effect(1, 0xE, 0x15), Effect(2, 0, 0x10)}),
       Probe::kPeriod,
       {C4, C4, C4, C4 - 20, C4 - 20, C4 - 20, C4, C4 - kSemitone, C4},
       {C4, C4, C4, C4 - 20, C4 - 20, C4 - 20, C4 - 20, C4, C4 - kSemitone}},
      {"glissando rounds the portamento's output to semitones",
       Song({Note(0, 0xE, 0x31), Note(1, 3, 0x0A, 0, kXmD4)}),
       Probe::kPeriod,
       {C4, C4, C4, C4, C4 - 40, C4 - 80},
       {C4, C4, C4, C4, C4 - kSemitone, C4 - kSemitone}},
      {"tremor counts a phase down before a new parameter counts",
       Song({Note(0, T, 0x20), Effect(1, T, 0x02)}),
       Probe::kVolume,
       {64, 64, 64, 64, 0, 0},
       {64, 64, 64, 64, 64, 0}},
      {"multi-retrigger type 6 keeps 5/8 of the volume",
       Song({Note(0, R, 0x61)}),
       Probe::kVolume,
       {42, 28, 18},
       {40, 25, 15}},
      {"the tremolo ramp turns with the vibrato position",
       Song({Note(0, 0xE, 0x71), Effect(1, 7, 0xF4), Effect(2, 7, 0)}, 3, SampleVolume32),
       Probe::kDriverVolume,
       {128, 128, 128, 128, 128, 156, 156, 188, 92},
       {128, 128, 128, 128, 128, 156, 188, 188, 104}},
      {"each channel counts its own pattern loop",
       Song({Effect(0, 0xE, 0x60), Effect(1, 0xE, 0x61), Effect(1, 0xE, 0x61, 1)}),
       Probe::kRow,
       {0, 1, 0, 1, 0, 1},
       {0, 1, 0, 1, 2, 3}},
      {"a key-off beside an instrument number gives back the volume it cut",
       Song({Note(0, 0xC, 0x20), {.row = 1, .note = kXmKeyOffNote, .instrument = 1}}),
       Probe::kDriverVolume,
       {128, 128, 128, 128, 0, 0},
       {128, 128, 128, 255, 255, 255}},
      {"K00 leaves the row's instrument unplayed too",
       Song({Note(0, 0xC, 0x20), Note(1, K, 0)}),
       Probe::kDriverVolume,
       {128, 128, 128, 255, 0, 0},
       {128, 128, 128, 0, 0, 0}},
      {"the fade-out lowers the key-off's own tick",
       Song({Note(0), {.row = 1, .note = kXmKeyOffNote}}, 3, FlatEnvelopeQuickFade),
       Probe::kDriverVolume,
       {255, 255, 255, 255, 192, 128},
       {255, 255, 255, 192, 128, 64}},
      {"E9x restarts a released envelope at its sustain, and the fade-out goes on",
       Song({Note(0), {.row = 1, .note = kXmKeyOffNote, .effect = 0xE, .parameter = 0x92}}, 3,
            SustainThenFall),
       Probe::kDriverVolume,
       {255, 255, 255, 255, 168, 255},
       {255, 255, 255, 224, 144, 160}},
      {"9xx at the loop's end of a looping sample stops the voice",
       Song({Note(0), Note(1, 9, 0x02)}, 3, LoopEndsAt512),
       Probe::kStopped,
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 1, 0, 0}},
      {"a note faded out to 0 stops, and a tone portamento with an instrument leaves it silent",
       Song({Note(0), {.row = 1, .note = kXmKeyOffNote}, Note(3, 3, 0x10, 0, kXmD4)}, 3,
            FlatEnvelopeQuickFade),
       Probe::kStopped,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"a note tremor left muted stays so through a set volume and a slide until its on phase or "
       "an instrument",
       Song({Note(0, T, 0x11),
             Effect(1, T, 0),
             {.row = 2, .volume = 0x50, .effect = T},
             Effect(3, T, 0),
             Effect(4, 0xA, 0x01),
             {.row = 5, .instrument = 1}}),
       Probe::kDriverVolume,
       {255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 0, 0, 0, 252, 248, 255, 255, 255},
       {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 255, 255, 255}},
      {"1xx in Amiga periods stops the voice where it passes period 1",
       Song({Note(0, 1, 0x20, 0, XmNote(7, 0)), Effect(1, 1, 0)}, 3,
            [](XmSongPlan& plan) { plan.flags = 0; }),
       Probe::kStopped,
       {0, 0, 0, 0, 0, 0},
       {0, 0, 1, 0, 1, 1}},
      {"9xx on a row without a note is remembered for a later 900",
       Song({Note(0), Effect(1, 9, 0x01), Note(2, 9, 0)}, 2, LoopEndsAt512),
       Probe::kStart,
       {0, 0, 0, 0, 256, 0},
       {0, 0, 0, 0, 256, 0}},
      {"9xx beside a tone portamento's note is not remembered",
       Song({Note(0), Note(1, 9, 0x01, 0xFF), Note(2, 9, 0)}, 2, LoopEndsAt512),
       Probe::kStart,
       {0, 0, 0, 0, 256, 0},
       {0, 0, 0, 0, 0, 0}},
      {"the volume column's vibrato takes its depth on tick 0 and gives the period back",
       Song({Note(0, 4, 0x81), Effect(1, 0, 0), {.row = 1, .volume = 0xBF}, Effect(2, 0, 0)}),
       Probe::kPeriod,
       {C4, C4, C4 + 4, C4 + 4, C4 + 116, C4 + 84, C4 + 84, C4 + 84, C4 + 84},
       {C4, C4, C4 + 4, C4 + 116, C4 + 116, C4 + 84, C4, C4, C4}},
      {"tremolo plays its place on tick 0, and the volume comes back after it",
       Song({Note(0, 7, 0x84, 0x30), Effect(1, 7, 0), Effect(2, 0, 0)}),
       Probe::kDriverVolume,
       {128, 128, 172, 172, 188, 172, 172, 172, 172},
       {128, 128, 172, 188, 188, 172, 128, 128, 128}},
      {"a delayed note's set volume waits for the note's tick",
       Song({Note(0, 0xC, 0), Note(1, 0xE, 0xD2, 0x30)}),
       Probe::kVolume,
       {0, 0, 0, 32, 32, 64},
       {0, 0, 0, 0, 0, 32}},
      {"the volume column's slides start on the second tick",
       Song({Note(0, 0, 0, 0x62)}),
       Probe::kVolume,
       {62, 60, 58},
       {64, 62, 60}},
      {"finetune counts in sixteenths of a semitone, rounded down",
       Song({Note(0)}, 3, [](XmSongPlan& plan) { plan.instruments[0].samples[0].finetune = -1; }),
       Probe::kPeriod,
       {C4, C4, C4},
       {C4 + 4, C4 + 4, C4 + 4}},
      {"a panning envelope resting on its sustain at key-off stays there",
       Song({Note(0), {.row = 1, .note = kXmKeyOffNote}}, 3, PanningSustainAtLeft),
       Probe::kPanning,
       {0, 0, 0, 0, 128, 255},
       {0, 0, 0, 0, 0, 0}},
      {"a break beside a jump to its left keeps the jump's position",
       Song({Effect(1, 0xB, 0), Effect(1, 0xD, 0x04, 1)}, 3,
            [](XmSongPlan& plan) {
              // Both positions play the same pattern, so only the position tells the results
              // apart: 104 is position 1, row 4, where the break has replaced the jump, and 4 is
              // position 0, row 4, where the jump's position is joined with the break's row.
              plan.orders = {0, 0};
            }),
       Probe::kRow,
       {0, 1, 104, 105},
       {0, 1, 4, 5}},
      {"a break on a row that EEx repeats waits for the repeats",
       Song({Effect(1, 0xE, 0xE1), Effect(1, 0xD, 0x04, 1)}, 3,
            [](XmSongPlan& plan) {
              // The break needs a second position to go to. EE1 plays row 1 once more, so the
              // tracker lists row 1 twice before 104, while the player leaves after the first
              // pass.
              plan.orders = {0, 0};
            }),
       Probe::kRow,
       {0, 1, 104, 105},
       {0, 1, 1, 104}},
      {"an envelope of one point plays its value",
       Song({Note(0)}, 3,
            [](XmSongPlan& plan) {
              // The single point is at half, so an envelope that plays gives the driver 128 and
              // one that is passed over leaves 255.
              plan.instruments[0].volumeEnvelope = {.points = {{0, 32}}, .flags = 1};
            }),
       Probe::kDriverVolume,
       {255, 255, 255},
       {128, 128, 128}},
      {"an envelope loop that starts where it ends lets the envelope run on",
       Song({Note(0)}, 6, LoopOfOnePoint),
       Probe::kDriverVolume,
       {255, 192, 128, 128, 128, 128},
       {255, 192, 128, 64, 0, 0}},
      {"beside a delayed note the column's portamento slides on with the old speed and target",
       Song({Note(0), Note(1, 3, 0x04, 0, kXmD4), Note(2, 0xE, 0xD2, 0xF8, XmNote(4, 4)),
             Effect(3, 3, 0)}),
       Probe::kPeriod,
       {C4, C4, C4, C4, C4 - 16, C4 - 32, C4 - 32, C4 - 128, C4 - 256, C4 - 256, C4 - 256,
        C4 - 256},
       {C4, C4, C4, C4, C4 - 16, C4 - 32, C4 - 32, C4 - 48, C4 - 256, C4 - 256, C4 - 128,
        C4 - 128}},
  };
  return cases;
}

// Plays each case in both styles. Some cases expect the same trace twice, such as the delayed
// instrument number alone and the 9xx on a row without a note; they hold down behaviour that the
// tracker's rules must leave alike.
TEST(XmAccurate, EachRuleChangesOnlyItsSong) {
  for (const AccurateCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    // Copies, because the table is constant and the periods below are overwritten by frequencies.
    Ints player = c.player, tracker = c.tracker;
    if (c.probe == Probe::kPeriod) {
      // The song converts the periods itself, since the result depends on whether its plan uses
      // linear or Amiga periods. The song is never played; one conversion serves both styles'
      // traces.
      XmSong song(c.plan);
      for (Ints* trace : {&player, &tracker})
        for (int& value : *trace) value = static_cast<int>(song->GetFrequency(value));
    }
    EXPECT_EQ(Trace(c, PlayStyle::kPlayer), player);
    EXPECT_EQ(Trace(c, PlayStyle::kAccurate), tracker);
  }
}

// Checks the rule sets as raw bytes, so a rule added to XM_PLAY_RULES is covered without being
// named here: it must be off for the player and on for the tracker.
TEST(XmAccurate, ThePlayerStyleHasNoTrackerRule) {
  const XM_PLAY_RULES none = XmPlayRules(PlayStyle::kPlayer), cleared{};
  EXPECT_EQ(std::memcmp(&none, &cleared, sizeof none), 0);
  const XM_PLAY_RULES all = XmPlayRules(PlayStyle::kAccurate);
  // This reading needs a struct made of bools alone, one byte each with no padding. A field of
  // another type would be read as several rules.
  const bool* rule = reinterpret_cast<const bool*>(&all);
  for (size_t i = 0; i < sizeof all; i++) EXPECT_TRUE(rule[i]) << "rule " << i;
}

// Lxy on an instrument whose volume envelope has no sustain leaves the
// panning envelope where it was.
TEST(XmAccurate, EnvelopePositionFollowsTheVolumeEnvelope) {
  // At speed 3 the L05 falls on the fourth tick, the last one that the test runs.
  XmSongPlan plan = Song({Note(0), Effect(1, L, 5)});
  plan.instruments[0].volumeEnvelope = {.points = {{0, 64}, {20, 0}}, .flags = 1};
  // Both envelopes are 20 ticks long, so neither position reaches its end within the run and the
  // two can be compared as plain counts.
  plan.instruments[0].panningEnvelope = {.points = {{0, 32}, {20, 32}}, .flags = 1};
  const struct {
    PlayStyle style;
    // A position is stepped once a tick after it is used. L05 sets 5, which the same tick steps to
    // 6; an envelope that L05 leaves alone has simply counted the four ticks.
    int volumePosition, panningPosition;
  } cases[] = {{PlayStyle::kPlayer, 6, 6}, {PlayStyle::kAccurate, 6, 4}};
  for (const auto& c : cases) {
    XmSong song(plan, true, c.style);
    song.Run(4);
    EXPECT_EQ(song.Channel().volumeEnvelopePosition, c.volumePosition);
    EXPECT_EQ(song.Channel().panningEnvelopePosition, c.panningPosition);
  }
}

// The pan law is chosen by flags on the driver's voice, so one tick, enough to start the note,
// shows it.
TEST(XmAccurate, VoicesStartUnderTheSquareRootPanLaw) {
  const XmSongPlan plan = Song({Note(0)});
  for (PlayStyle style : {PlayStyle::kPlayer, PlayStyle::kAccurate}) {
    XmSong song(plan, true, style);
    song.Tick();
    const unsigned flags = song.driver.voices[song.Channel().voice].flags;
    const bool squareRoot = style == PlayStyle::kAccurate;
    // Both flags are tested, so a voice that carries the two at once, or neither, fails.
    EXPECT_EQ((flags & SF_SQUARE_ROOT_PAN) != 0, squareRoot);
    EXPECT_EQ((flags & SF_BALANCE) != 0, !squareRoot);
  }
}

}  // namespace
