// The tracker's own rules of --accurate: each small song plays one way with
// the player's rules and the tracker's way with them, traced tick by tick.
#include "formats/it/it_play_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "formats/it/it_tables.h"
#include "mixer/flags.h"
#include "tests/formats/it/it_harness.h"

namespace {

class ItStyledSong : public SongHarnessOf<QMODULE_IT> {
 public:
  ItStyledSong(const ItSongPlan& plan, PlayStyle style, int voices = 32)
      : SongHarnessOf(ITFormat, BuildIt(plan).bytes, true, voices, style) {}
};

std::vector<long> TraceStyled(const ItSongPlan& plan, PlayStyle style, int ticks,
                              const ItProbe& probe, int voices) {
  ItStyledSong song(plan, style, voices);
  return song.Trace(ticks, [&] {
    return probe({*song, song->channels[0], song->voices[0], song.driver.voices[0]});
  });
}

const struct {
  const char* name;
  bool IT_PLAY_RULES::*rule;
} kRules[] = {
    {"anyPatternLength", &IT_PLAY_RULES::anyPatternLength},
    {"envelopeCarry", &IT_PLAY_RULES::envelopeCarry},
    {"loneInstrumentPlays", &IT_PLAY_RULES::loneInstrumentPlays},
    {"emptyKeyboardSlotIgnored", &IT_PLAY_RULES::emptyKeyboardSlotIgnored},
    {"portamentoRules", &IT_PLAY_RULES::portamentoRules},
    {"volumeColumnAfterNoteDelay", &IT_PLAY_RULES::volumeColumnAfterNoteDelay},
    {"firstRowDelayCounts", &IT_PLAY_RULES::firstRowDelayCounts},
    {"panbrello", &IT_PLAY_RULES::panbrello},
    {"noteCutKeepsInstrument", &IT_PLAY_RULES::noteCutKeepsInstrument},
    {"manyVoices", &IT_PLAY_RULES::manyVoices},
    {"levelTruncatesOnce", &IT_PLAY_RULES::levelTruncatesOnce},
    {"fineSlideFFUp", &IT_PLAY_RULES::fineSlideFFUp},
    {"tremorCountsOn", &IT_PLAY_RULES::tremorCountsOn},
    {"cutAndDelayOnTheirTick", &IT_PLAY_RULES::cutAndDelayOnTheirTick},
    {"waveformSteps", &IT_PLAY_RULES::waveformSteps},
    {"fadeOutBeforeLevel", &IT_PLAY_RULES::fadeOutBeforeLevel},
    {"trackerDefaultMacros", &IT_PLAY_RULES::trackerDefaultMacros},
    {"trackerFilter", &IT_PLAY_RULES::trackerFilter},
    {"trackerPingPong", &IT_PLAY_RULES::trackerPingPong},
    {"pastNotesAfterNewNote", &IT_PLAY_RULES::pastNotesAfterNewNote},
    {"envelopeOffHolds", &IT_PLAY_RULES::envelopeOffHolds},
    {"offsetWithPortamento", &IT_PLAY_RULES::offsetWithPortamento},
};

TEST(ItAccurate, ThePlayersStyleSwitchesNoRuleOnAndTheTrackersAll) {
  const IT_PLAY_RULES player = ItPlayRules(PlayStyle::kPlayer);
  const IT_PLAY_RULES tracker = ItPlayRules(PlayStyle::kAccurate);
  for (const auto& r : kRules) {
    EXPECT_FALSE(player.*r.rule) << r.name;
    EXPECT_TRUE(tracker.*r.rule) << r.name;
  }
  EXPECT_EQ(sizeof(IT_PLAY_RULES), std::size(kRules));  // every rule is listed here
}

// Two instruments on samples 1 (8363 Hz at C-5) and 2 (16726 Hz).
ItSongPlan TwoSamples(std::vector<ItCell> cells, int speed) {
  ItSongPlan plan = ItSongWithCells(std::move(cells), speed);
  plan.instruments = {ItInstrumentPlan{}, ItInstrumentPlan{.sample = 2}};
  plan.samples = {ItSamplePlan{}, ItSamplePlan{.c5Speed = 16726}};
  return plan;
}

ItSongPlan EnvelopeCarry() {
  ItSongPlan plan = ItSongWithCells(
      {{.row = 0, .note = 60, .instrument = 1}, {.row = 1, .note = 60, .instrument = 1}}, 2);
  plan.instruments[0].volume = {.flags = kItEnvelopeOn | kItEnvelopeCarry,
                                .nodes = {{64, 0}, {0, 48}}};
  return plan;
}

ItSongPlan EmptyKeyboardSlot() {
  ItSongPlan plan = ItSongWithCells(
      {{.row = 0, .note = 60, .instrument = 1}, {.row = 1, .note = 72, .instrument = 1}}, 1);
  for (int n = 0; n < 120; n++) plan.instruments[0].keyboard.push_back({n, n == 72 ? 0 : 1});
  return plan;
}

ItSongPlan ManyVoices() {
  std::vector<ItCell> cells;
  for (int r = 0; r < 40; r++) cells.push_back({.row = r, .note = 40 + r, .instrument = 1});
  ItSongPlan plan = ItSongWithCells(cells, 1);
  plan.instruments[0].newNoteAction = 1;  // continue
  plan.samples[0].loop = true;
  plan.samples[0].loopEnd = 100;
  return plan;
}

ItSongPlan LevelOnce() {
  ItSongPlan plan = ItSongWithCells({{.note = 60, .instrument = 1}});
  plan.globalVolume = 127;
  plan.channelVolume[0] = 33;
  return plan;
}

ItSongPlan OldEffects(ItSongPlan plan) {
  plan.songFlags |= kItSongOldEffects;
  return plan;
}

ItSongPlan NoteOffFading() {
  ItSongPlan plan =
      ItSongWithCells({{.row = 0, .note = 60, .instrument = 1}, {.row = 1, .note = kItNoteOff}}, 2);
  plan.instruments[0].fadeOut = 128;
  return plan;
}

std::vector<long> Counting(int ticks, int cap) {
  std::vector<long> counts;
  for (int t = 1; t <= ticks; t++) counts.push_back(t < cap ? t : cap);
  return counts;
}

long VoiceEnvelope(const ItTickView& v) {
  return v.channel.voice ? v.channel.voice->volumeEnvelopeValue : -1;
}
long VoiceSample(const ItTickView& v) {
  return v.channel.voice ? v.channel.voice->sampleNumber : -1;
}
long HeardVolume(const ItTickView& v) {
  return v.channel.temporaryVolumeInUse ? v.channel.temporaryVolume : v.channel.volume;
}
long HeardFrequency(const ItTickView& v) {
  return v.channel.temporaryFrequencyInUse ? v.channel.temporaryFrequency : v.channel.frequency;
}
long VoicePlays(const ItTickView& v) { return v.voice.active; }

// An instrument whose new-note action is continue.
ItSongPlan Continued(std::vector<ItCell> cells, int speed) {
  ItSongPlan plan = ItSongWithCells(std::move(cells), speed);
  plan.instruments[0].newNoteAction = 1;
  return plan;
}
long ActiveVoices(const ItTickView& v) {
  long count = 0;
  for (const IT_VOICE& voice : v.song.Voices()) count += voice.active;
  return count;
}

TEST(ItAccurate, EachRuleChangesWhatItsSongPlays) {
  const struct {
    const char* rule;
    ItSongPlan plan;
    ItProbe probe;
    std::vector<long> player, tracker;
    int trackerVoices = 32;  // the player's songs always get 32 driver voices
  } cases[] = {
      // Table 64, 63, 62, 60, ...: the second note goes on at tick 2.
      {"envelopeCarry", EnvelopeCarry(), VoiceEnvelope, {64, 63, 64, 63}, {64, 63, 62, 60}},
      {"loneInstrumentPlays",
       TwoSamples({{.row = 0, .note = 60, .instrument = 1}, {.row = 1, .instrument = 2}}, 1),
       [](const ItTickView& v) { return long{v.driven.frequency}; },
       {8363, 8363},
       {8363, 16726}},
      // Sample 0 at note 72: the player still takes the note's bare table
      // frequency.
      {"emptyKeyboardSlotIgnored",
       EmptyKeyboardSlot(),
       [](const ItTickView& v) { return long{v.channel.frequency}; },
       {8363, 131072},
       {8363, 8363}},
      {"portamentoRules",
       TwoSamples({{.row = 0, .note = 48, .instrument = 1},
                   {.row = 1, .note = 60, .instrument = 2, .command = 'G', .parameter = 4}},
                  2),
       VoiceSample,
       {1, 1, 1, 1},
       {1, 1, 2, 2}},
      // Row 1 ticks 6..11: the slide by 9 starts after the note delay's tick 3.
      {"volumeColumnAfterNoteDelay",
       ItSongWithCells({{.row = 0, .note = 60, .instrument = 1, .volume = 40},
                        {.row = 1, .volume = 104, .command = 'S', .parameter = 0xD3}}),
       [](const ItTickView& v) { return long{v.channel.volume}; },
       {40, 40, 40, 40, 40, 40, 40, 31, 22, 13, 4, 0},
       {40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 31, 22}},
      {"firstRowDelayCounts",
       ItSongWithCells({{.row = 0, .channel = 0, .command = 'S', .parameter = 0xE1},
                        {.row = 0, .channel = 1, .command = 'S', .parameter = 0xE3}},
                       1),
       [](const ItTickView& v) { return long{v.song.row}; },
       {0, 0, 0, 0, 1},
       {0, 0, 1, 2, 3}},
      // Sine at positions 0, 4, 8 of depth 15: pan 32, 34, 37 (x 4 to the
      // driver).
      {"panbrello",
       ItSongWithCells({NoteWith('Y', 0x4F)}),
       [](const ItTickView& v) { return long{v.driven.panning}; },
       {128, 128, 128},
       {128, 136, 148}},
      // Y8F, then S51 (ramp down) starts the ramp at its top: Y00 reads
      // positions 0 and 8 (pan 62, 60), not 16 and 24 where Y8F left off.
      {"panbrello",
       ItSongWithCells({NoteWith('Y', 0x8F), CommandAt(1, 'S', 0x51), CommandAt(2, 'Y', 0)}, 2),
       [](const ItTickView& v) { return long{v.driven.panning}; },
       {128, 128, 128, 128, 128, 128},
       {128, 148, 148, 148, 248, 240}},
      {"noteCutKeepsInstrument",
       TwoSamples({{.row = 0, .note = 60, .instrument = 1},
                   {.row = 1, .note = kItNoteCut, .instrument = 2},
                   {.row = 2, .note = 60}},
                  1),
       VoiceSample,
       {1, 1, 1},
       {1, 1, 2}},
      // Forty notes left sounding by the continue action (the recording
      // driver has 128 voices of the 256 the song asks for).
      {"manyVoices", ManyVoices(), ActiveVoices, Counting(40, 32), Counting(40, 40), 128},
      // 127 x 64 x 128 x 33 >> 17 loses 0.96 of 129.96 before the product
      // is complete.
      {"levelTruncatesOnce",
       LevelOnce(),
       [](const ItTickView& v) { return long{v.driven.volume}; },
       {129},
       {130}},
      // 32 and DFF: 15 down in the player, 15 up in the tracker; NFF alike.
      {"fineSlideFFUp",
       ItSongWithCells({{.row = 0,
                         .note = 60,
                         .instrument = 1,
                         .volume = 32,
                         .command = 'D',
                         .parameter = 0xFF}},
                       2),
       [](const ItTickView& v) { return long{v.channel.volume}; },
       {17, 17},
       {47, 47}},
      {"fineSlideFFUp",
       ItSongWithCells({CommandAt(0, 'M', 32), CommandAt(1, 'N', 0xFF)}, 1),
       [](const ItTickView& v) { return long{v.channel.channelVolume}; },
       {32, 17},
       {32, 47}},
      // I40: the player's off time of 0 never mutes; the tracker's counts
      // as 1, and its phases run on over the row's end into I00.
      {"tremorCountsOn",
       ItSongWithCells({NoteWith('I', 0x40), CommandAt(1, 'I', 0)}, 3),
       HeardVolume,
       {64, 64, 64, 64, 64, 64, 64},
       {64, 64, 64, 64, 0, 64, 64}},
      {"cutAndDelayOnTheirTick",
       ItSongWithCells({NoteWith('S', 0xC1)}, 3),
       VoicePlays,
       {1, 1, 0},
       {1, 0, 0}},
      {"cutAndDelayOnTheirTick",
       ItSongWithCells({NoteWith('S', 0xC0)}, 3),
       VoicePlays,
       {1, 0, 0},
       {1, 0, 0}},
      {"cutAndDelayOnTheirTick",
       ItSongWithCells({NoteWith('S', 0xD0)}, 3),
       VoicePlays,
       {1, 1, 1},
       {0, 1, 1}},
      // H8F: the tracker reads the sine a step on, from the first tick.
      {"waveformSteps",
       ItSongWithCells({NoteWith('H', 0x8F)}, 3),
       HeardFrequency,
       {8363, 8670, 8828},
       {8670, 8828, 8670}},
      // R8F with old effects: the tracker holds the position on tick 0.
      {"waveformSteps",
       OldEffects(ItSongWithCells(
           {{.note = 60, .instrument = 1, .volume = 32, .command = 'R', .parameter = 0x8F}}, 3)),
       HeardVolume,
       {32, 53, 62},
       {32, 32, 53}},
      // A new note without an instrument: the tracker starts the vibrato
      // again on tick 3 (the player goes on from where it was).
      {"waveformSteps",
       ItSongWithCells(
           {NoteWith('H', 0x8F), {.row = 1, .note = 60, .command = 'H', .parameter = 0}}, 3),
       HeardFrequency,
       {8363, 8670, 8828, 8670, 8363},
       {8670, 8828, 8670, 8670, 8828}},
      // Note off on row 1: the tracker's fade takes its first step on the
      // note off's tick.
      {"fadeOutBeforeLevel",
       NoteOffFading(),
       [](const ItTickView& v) { return long{v.driven.volume}; },
       {255, 255, 255, 223},
       {255, 255, 223, 191}},
      // Without a configuration: SF1 then Z10, Z8F, Z9F.
      {"trackerDefaultMacros",
       ItSongWithCells({NoteWith('S', 0xF1), CommandAt(1, 'Z', 0x10)}, 1),
       [](const ItTickView& v) { return long{v.channel.filterCutoff}; },
       {127, 16},
       {127, 127}},
      {"trackerDefaultMacros",
       ItSongWithCells({NoteWith('Z', 0x8F), CommandAt(1, 'Z', 0x9F)}, 1),
       [](const ItTickView& v) { return long{v.channel.filterResonance}; },
       {15, 31},
       {120, 120}},
      // A note with S70 (continue as the new-note action): the tracker cuts
      // the note just left behind on the row's first tick, the player on
      // its second.
      {"pastNotesAfterNewNote",
       Continued({{.row = 0, .note = 60, .instrument = 1},
                  {.row = 1, .note = 67, .instrument = 1, .command = 'S', .parameter = 0x70}},
                 2),
       ActiveVoices,
       {1, 1, 2, 1},
       {1, 1, 1, 1}},
      // Table 64, 63, 62, ...; S77 on row 1, S78 on row 2: the tracker holds
      // 63 and goes on from there.
      {"envelopeOffHolds",
       [] {
         ItSongPlan plan = ItSongWithCells({{.row = 0, .note = 60, .instrument = 1},
                                            CommandAt(1, 'S', 0x77),
                                            CommandAt(2, 'S', 0x78)},
                                           2);
         plan.instruments[0].volume = {.flags = kItEnvelopeOn, .nodes = {{64, 0}, {0, 64}}};
         return plan;
       }(),
       [](const ItTickView& v) { return long{v.voice.volumeEnvelopeValue}; },
       {64, 63, 64, 64, 62, 61},
       {64, 63, 63, 63, 62, 61}},
      // Pan envelope -32 .. 32 by 1 a tick, S79 on row 1: the tracker holds
      // the envelope's -31 (pan 1, 4 to the driver) where the player
      // centres it.
      {"envelopeOffHolds",
       [] {
         ItSongPlan plan =
             ItSongWithCells({{.row = 0, .note = 60, .instrument = 1}, CommandAt(1, 'S', 0x79)}, 2);
         plan.instruments[0].panning = {.flags = kItEnvelopeOn, .nodes = {{-32, 0}, {32, 64}}};
         return plan;
       }(),
       [](const ItTickView& v) { return long{v.driven.panning}; },
       {0, 4, 128, 128},
       {0, 4, 4, 4}},
      // Row 1 slides to its note (G in the volume column) with O02: the
      // tracker moves the playing sample to 512 without a new note (the
      // probe: start x 10 + the driver starts).
      {"offsetWithPortamento",
       [] {
         ItSongPlan plan = ItSongWithCells(
             {{.row = 0, .note = 60, .instrument = 1},
              {.row = 1, .note = 67, .volume = 196, .command = 'O', .parameter = 2}},
             2);
         plan.samples[0].length = 2000;
         return plan;
       }(),
       [](const ItTickView& v) { return long{v.driven.start} * 10 + v.driven.starts; },
       {1, 1, 1, 1},
       {1, 1, 5122, 5122}},
      // The mixer's side of these two is pinned in tests/mixer; here the
      // voice asks for it.
      {"trackerFilter",
       ItSongWithCells({NoteWith('Z', 0x20)}, 1),
       [](const ItTickView& v) { return long{(v.driven.flags & SF_TRACKER_FILTER) != 0}; },
       {0},
       {1}},
      {"trackerPingPong",
       ItSongWithCells({{.note = 60, .instrument = 1}}, 1),
       [](const ItTickView& v) { return long{(v.driven.flags & SF_TRACKER_PING_PONG) != 0}; },
       {0},
       {1}},
  };
  std::set<std::string> pinned;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    pinned.insert(c.rule);
    const int ticks = static_cast<int>(c.player.size());
    EXPECT_EQ(TraceStyled(c.plan, PlayStyle::kPlayer, ticks, c.probe, 32), c.player);
    EXPECT_EQ(TraceStyled(c.plan, PlayStyle::kAccurate, ticks, c.probe, c.trackerVoices),
              c.tracker);
  }
  for (const auto& r : kRules)
    if (std::string(r.name) != "anyPatternLength") {
      EXPECT_TRUE(pinned.count(r.name)) << r.name;
    }
}

TEST(ItAccurate, CompatibleGxxKeepsTheMemoryOfGApart) {
  // G02 on row 1, F40 on row 2, then G00 towards a note far above: with the
  // flag G slides by its own 2, without it by F's 40h.
  for (const bool compatible : {false, true}) {
    SCOPED_TRACE(compatible);
    ItSongPlan plan = ItSongWithCells({{.row = 0, .note = 48, .instrument = 1},
                                       {.row = 1, .command = 'G', .parameter = 2},
                                       {.row = 2, .command = 'F', .parameter = 0x40},
                                       {.row = 3, .note = 84, .command = 'G', .parameter = 0}},
                                      2);
    if (compatible) plan.songFlags |= kItSongCompatibleGxx;
    for (const PlayStyle style : {PlayStyle::kPlayer, PlayStyle::kAccurate}) {
      const std::vector<long> f = TraceStyled(
          plan, style, 8, [](const ItTickView& v) { return long{v.channel.frequency}; }, 32);
      const int step = compatible && style == PlayStyle::kAccurate ? 2 : 0x40;
      EXPECT_EQ(f[7], static_cast<long>(MulDiv(static_cast<int>(f[6]),
                                               static_cast<int>(SlideUpTable[step]), 65536)));
    }
  }
}

TEST(ItAccurate, PatternsOfOneTo1024RowsLoad) {
  const struct {
    int rows;
    bool player, tracker;
  } cases[] = {{1, false, true},   {31, false, true},   {32, true, true},     {200, true, true},
               {201, false, true}, {1024, false, true}, {1025, false, false}, {0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    ItSongPlan plan = ItSongWithCells({{.row = 0, .note = 60, .instrument = 1}});
    plan.patterns[0].rows = c.rows;
    for (const PlayStyle style : {PlayStyle::kPlayer, PlayStyle::kAccurate}) {
      const ChildResult result = RunInChild([&] {
        ItStyledSong song(plan, style);
        song.Run(10);
        return 0;
      });
      const bool loads = style == PlayStyle::kPlayer ? c.player : c.tracker;
      EXPECT_EQ(result.status == 0, loads) << result.output;
      if (!loads) {
        EXPECT_NE(result.output.find("Invalid pattern"), std::string::npos);
      }
    }
  }
  // A pattern of 1 row repeats that row; one of 1024 reaches its last row.
  ItSongPlan one = ItSongWithCells({{.row = 0, .note = 60, .instrument = 1}}, 1);
  one.patterns[0].rows = 1;
  EXPECT_EQ(ItStyledSong(one, PlayStyle::kAccurate).RowTrace(3, 1),
            (std::vector<std::string>{"0:0", "0:0", "0:0"}));
  ItSongPlan tall = ItSongWithCells({{.row = 1023, .note = 60, .instrument = 1}}, 1);
  tall.patterns[0].rows = 1024;
  ItStyledSong song(tall, PlayStyle::kAccurate);
  song.Run(1024);
  EXPECT_EQ(song->row, 1023);
  EXPECT_EQ(song->channels[0].note, 60);
}

}  // namespace
