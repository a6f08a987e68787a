/*
 * Plays small IT songs tick by tick and checks both the replay state and the calls that reach a
 * logging driver. Each test describes a song as an ItSongPlan, wraps it in an ItSong and advances
 * it with Tick or Run. The constructor also starts the song, unless its second argument is false,
 * as in tests that must look at or change the song before Start. Run drops the log lines of
 * earlier ticks, so a check after Run(1) sees that one tick. Most plans use speed 1, which makes
 * one tick equal one row.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "formats/it/it_tables.h"
#include "mixer/flags.h"
#include "tests/formats/it/it_harness.h"

namespace {

using Lines = std::vector<std::string>;

// A song whose patterns have the given row counts, each with a marker note
// (note = pattern number) on its first row in channel 0.
ItSongPlan SongOfPatterns(std::vector<int> orders, std::vector<int> rows, int speed = 1) {
  ItSongPlan plan;
  plan.speed = speed;
  plan.orders = std::move(orders);
  // The plan may come with patterns of its own. They are dropped so that the index into rows is
  // also the pattern number that the order list refers to.
  plan.patterns.clear();
  for (std::size_t p = 0; p < rows.size(); p++) {
    ItPatternPlan pattern;
    pattern.rows = rows[p];
    pattern.cells = {{.row = 0, .channel = 0, .note = static_cast<int>(p), .instrument = 1}};
    plan.patterns.push_back(pattern);
  }
  return plan;
}

// 254 is the skip marker of the order list. With 300 skips the entry sits at index 300, which a
// byte-wide position cannot reach.
std::vector<int> SkipsThen(int skips, int entry) {
  std::vector<int> orders(static_cast<std::size_t>(skips), 254);
  orders.push_back(entry);
  return orders;
}

// {order position, pattern number, row} after each of the ticks.
std::vector<std::array<int, 3>> Walk(ItSong& song, int ticks) {
  std::vector<std::array<int, 3>> seen;
  for (int i = 0; i < ticks; i++) {
    song->Tick();
    seen.push_back({song->GetPosition(), song->currentPatternNumber, song->GetRow()});
  }
  return seen;
}

// Start asks the driver for a voice for each of the 64 song voices, then sends the tempo, which
// makes 65 lines. The driver has 32 voices to give, so requests 0 to 31 succeed and the rest get
// -1. Stop releases all 64 entries, even those holding -1.
TEST(ItReplay, StartClaimsVoicesAndSetsTheTempo) {
  ItSong song(ItSongPlan{}, false);
  EXPECT_EQ(song->GetRow(), -1);
  song->Tick();  // not started: nothing
  EXPECT_TRUE(song.driver.log.empty());
  song->Start();
  const Lines log = song.driver.TakeLog();
  ASSERT_EQ(log.size(), 65u);
  EXPECT_EQ(log[31], "AllocateVoice -> 31");
  EXPECT_EQ(log[32], "AllocateVoice -> -1");
  EXPECT_EQ(log[64], "SetTempo 125");
  EXPECT_EQ(song->voices[31].driverVoice, 31);
  EXPECT_EQ(song->voices[32].driverVoice, -1);
  song->Start();  // already started
  EXPECT_TRUE(song.driver.log.empty());
  song->Stop();
  const Lines released = song.driver.TakeLog();
  ASSERT_EQ(released.size(), 64u);
  EXPECT_EQ(released[63], "ReleaseVoice -1");
  EXPECT_EQ(song->GetPosition(), 0);
}

// At speed 6, 13 ticks cover rows 0 and 1 in full and the first tick of row 2, so the counter is
// back at 0 and the row is 2.
TEST(ItReplay, RowsChangeEverySpeedTicks) {
  ItSong song(ItSongWithCells({}, 6));
  std::vector<int> ticks;
  for (int i = 0; i < 13; i++) {
    song->Tick();
    ticks.push_back(song->channels[0].tick);
  }
  EXPECT_EQ(ticks, (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(song->GetRow(), 2);
}

// With speed 0 the row stays at -1, the value before the first row, yet time goes on: 5 ticks of
// 20 ms make the 100 ms that GetPlayTime reports as 1.
TEST(ItReplay, SpeedZeroHoldsTheSongWhereItIs) {
  ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1}}, 0);
  ItSong song(plan);
  EXPECT_EQ(song.Trace(5, [&] { return song->GetRow(); }), (std::vector<int>{-1, -1, -1, -1, -1}));
  EXPECT_EQ(song->GetPlayTime(), 1);  // 100 ms
}

TEST(ItReplay, OrderListMarkers) {
  const struct {
    const char* what;
    std::vector<int> orders;
    std::vector<std::array<int, 3>> boundaries;  // at ticks 0, 32, 64, ...
  } cases[] = {
      // Pattern 0, skip, pattern 1, end: then pattern 0 again.
      {"skip and end", {0, 254, 1, 255}, {{0, 0, 0}, {2, 1, 0}, {0, 0, 0}, {2, 1, 0}}},
      // A leading skip marker plays the empty pattern (64 rows) at Start and
      // after the wrap.
      {"leading skip", {254, 1, 255}, {{0, 254, 0}, {0, 254, 32}, {1, 1, 0}, {0, 254, 0}}},
      // A position past the list counts as the end.
      {"no end marker", {1, 0}, {{0, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
      // The byte-wide position cannot reach past 256 skip markers: the end.
      {"skip markers as far as the position reaches",
       SkipsThen(300, 0),
       {{0, 254, 0}, {0, 254, 32}, {0, 254, 0}}},
  };
  // Both patterns have 32 rows at speed 1, so every 32nd tick starts a pattern, except that the
  // 64-row empty pattern spans two checks. For {254, 1, 255} that gives the empty pattern at ticks
  // 0 and 32, pattern 1 at tick 64, and the wrap to position 0 at tick 96.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItSong song(SongOfPatterns(c.orders, {32, 32}));
    const auto walk = Walk(song, 32 * static_cast<int>(c.boundaries.size()));
    for (std::size_t b = 0; b < c.boundaries.size(); b++)
      EXPECT_EQ(walk[32 * b], c.boundaries[b]) << b;
  }
}

// The song is built unstarted so that looping is off before Start. Ticks 1 to 32 play the whole
// pattern; the end marker is met on tick 33, when the next row is due, so IsFinished turns true
// one tick after the last row began.
TEST(ItReplay, WithoutLoopingTheEndMarkerFinishesTheSong) {
  ItSong song(SongOfPatterns({0, 255}, {32}), false);
  song->SetLoop(0);
  song->Start();
  song.Run(32);
  EXPECT_FALSE(song->IsFinished());
  const int time = song->GetPlayTime();
  song.Run(1);
  EXPECT_TRUE(song->IsFinished());
  EXPECT_TRUE(song.driver.log.empty());  // no channel work, no time added
  EXPECT_EQ(song->GetPlayTime(), time);
  song.Run(3);
  EXPECT_TRUE(song.driver.log.empty());
}

TEST(ItReplay, PendingRowsAndPositionsAtTheRowBoundary) {
  const struct {
    const char* what;
    int row, position;  // pending values (target + 1), 0 none
    std::array<int, 3> landing;
  } cases[] = {
      {"break to row 70 of a 40-row pattern", 71, 0, {1, 1, 0}},
      {"break to the last row", 40, 0, {1, 1, 39}},
      {"break to row 5", 6, 0, {1, 1, 5}},
      {"jump and break on one row", 4, 3, {2, 2, 3}},
      {"jump past the list", 0, 9, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItSong song(SongOfPatterns({0, 1, 2}, {32, 40, 40}, 2));
    // At speed 2, three ticks end on the first tick of row 1. The requests set here must wait
    // through the second tick of that row and are carried out on the tick after it. A row request
    // of 40 means row 39, the last of a 40-row pattern; 71 means row 70, which is out of range and
    // becomes row 0. Position request 9 means position 8, past the three orders, and lands on
    // position 0.
    song.Run(3);
    song->requests.row = static_cast<uint16_t>(c.row);
    song->requests.position = static_cast<uint16_t>(c.position);
    song.Run(1);
    EXPECT_EQ(song->GetRow(), 1);  // not before the row ends
    song.Run(1);
    EXPECT_EQ((std::array<int, 3>{song->GetPosition(), song->currentPatternNumber, song->GetRow()}),
              c.landing);
    // Both requests must be back at 0 once they are used, or the next row boundary would jump
    // again.
    EXPECT_EQ(song->requests.row, 0);
    EXPECT_EQ(song->requests.position, 0);
  }
}

// Moving by position silences the voices at once, but the move itself is a pending request that
// the next row boundary carries out. At speed 1 that is the next tick, so one Run(1) after each
// call is enough. Stepping back from position 0 still stops the voices but requests nothing.
TEST(ItReplay, NextAndPrevPosition) {
  ItSong song(SongOfPatterns({0, 1, 2, 255}, {32, 32, 32}));
  song->PrevPosition();
  Lines stops = song.driver.TakeLog();
  EXPECT_EQ(stops.size(), 32u);  // only voices with a driver voice
  EXPECT_EQ(stops[0], "StopVoice 0");
  EXPECT_EQ(song->requests.position, 0);  // at position 0 nothing is pending
  song.Run(3);
  song->NextPosition();
  song.Run(1);
  EXPECT_EQ(song->GetPosition(), 1);
  song->NextPosition();
  song.Run(1);
  EXPECT_EQ(song->GetPosition(), 2);
  song->PrevPosition();
  song.Run(1);
  EXPECT_EQ(song->GetPosition(), 1);
  EXPECT_EQ(song->GetRow(), 0);
}

TEST(ItReplay, SaveAndRestoreState) {
  ItSongPlan plan = SongOfPatterns({0, 1, 255}, {32, 32}, 3);
  plan.tempo = 140;
  ItSong song(plan);
  EXPECT_EQ(song->SaveState(nullptr), 6);
  // 96 ticks play position 0 (32 rows at speed 3), 15 more play rows 0 to 4 of position 1, and the
  // last one enters row 5.
  song.Run(32 * 3 + 3 * 5 + 1);  // position 1, row 5, tick 1
  PlaybackState state;
  // The fill pattern shows which bytes SaveState leaves alone: byte 1 must still read 0xAB
  // afterwards. The others hold position 1, row 5 with a zero byte after it, speed 3 and tempo
  // 140.
  std::memset(&state, 0xAB, sizeof state);
  EXPECT_EQ(song->SaveState(&state), 6);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&state);
  EXPECT_EQ((std::vector<int>(bytes, bytes + 6)), (std::vector<int>{1, 0xAB, 5, 0, 3, 140}));
  // Moves the song away from the saved point and alters speed and tempo, so that the checks after
  // RestoreState cannot pass on leftover values.
  song.Run(40);
  song->speed = 5;
  song->tempo = 99;
  song.driver.ClearLog();
  song->RestoreState(nullptr);
  EXPECT_TRUE(song.driver.log.empty());
  state.position = 1;  // byte 1 is the caller's; here it is cleared
  song->RestoreState(&state);
  EXPECT_EQ(song.driver.Lines("StopVoice").size(), 32u);
  EXPECT_EQ(song->speed, 3);
  EXPECT_EQ(song->tempo, 140);
  // The 40 ticks above ended on the second tick of row 18, so one tick of that row is left at
  // speed 3. The restored row 5 then begins, and the remaining two ticks stay within it.
  song.Run(3);  // the rest of the current row
  EXPECT_EQ((std::array<int, 2>{song->GetPosition(), song->GetRow()}), (std::array<int, 2>{1, 5}));
}

// Pans 0 to 64 are taken as they are. 100 turns surround on and centres the channel at 32. A value
// with bit 7 set also gives 32, without surround; its low bits are not used, so 128 | 20 does not
// become 20.
TEST(ItReplay, ChannelPansAtStart) {
  ItSongPlan plan;
  plan.channelPan[0] = 0;
  plan.channelPan[1] = 64;
  plan.channelPan[2] = 100;
  plan.channelPan[3] = 160;
  plan.channelPan[4] = 128 | 20;  // muted in the tracker
  plan.channelVolume[1] = 30;
  plan.channelVolume[2] = 200;    // held to 64
  ItSong song(plan);
  const struct {
    int channel, pan, surround, volume;
  } cases[] = {{0, 0, 0, 64}, {1, 64, 0, 30}, {2, 32, 1, 64}, {3, 32, 0, 64}, {4, 32, 0, 64}};
  for (const auto& c : cases) {
    const IT_CHANNEL& channel = song->channels[c.channel];
    EXPECT_EQ(
        (std::array<int, 4>{channel.pan, channel.basePan, channel.surround, channel.channelVolume}),
        (std::array<int, 4>{c.pan, c.pan, c.surround, c.volume}))
        << c.channel;
  }
}

TEST(ItReplay, DisabledChannelsStartNoNotes) {
  // All four values have bit 7 set, over low parts 32, 0, 64 and 100, so the low part must not
  // matter. The note on channel 0 must not use up a voice either: channel 1 gets voice 0, and the
  // volume column of channel 0 is ignored.
  for (int pan : {160, 128, 192, 228}) {
    ItSongPlan plan =
        ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1, .volume = 30},
                         {.row = 0, .channel = 1, .note = 60, .instrument = 1}});
    plan.channelPan[0] = static_cast<uint8_t>(pan);
    ItSong song(plan);
    song.Run(1);
    EXPECT_EQ(song.driver.Lines("StartVoice"), (Lines{"StartVoice 0 0 0 100 0 0 0 0 2"})) << pan;
    EXPECT_EQ(song->channels[1].voice, &song->voices[0]);
    EXPECT_EQ(song->channels[0].voice, nullptr);
    EXPECT_EQ(song->channels[0].volume, 0);
  }
}

TEST(ItReplay, NoteInstrumentAndVolumeColumn) {
  ItSongPlan plan = ItSongWithCells({
      {.row = 0, .channel = 0, .note = 60, .instrument = 1},
      {.row = 1, .channel = 0, .volume = 20},
      {.row = 2, .channel = 0, .instrument = 2},  // instrument only: volume of the last sample
      {.row = 3, .channel = 0, .note = 72},       // instrument 2's sample, the volume kept
      {.row = 4, .channel = 0, .note = 48, .instrument = 1, .volume = 10},
      {.row = 5, .channel = 0, .volume = 128 + 50},  // set pan
  }, 1);
  plan.samples.assign(2, ItSamplePlan{});
  plan.samples[0].defaultVolume = 40;
  plan.samples[1].defaultVolume = 50;
  plan.samples[1].c5Speed = 16000;
  plan.instruments.assign(2, ItInstrumentPlan{});
  plan.instruments[1].sample = 2;
  ItSong song(plan);
  // Expected state after each row. Row 2 gives 40 and not 50, because sample 1 is still the last
  // one played. Row 3 is an octave above note 60, so sample 2 runs at 2 x 16000 = 32000. Row 4 is
  // an octave below it with sample 1: 8363 / 2 = 4181. Row 5 writes a pan through the volume
  // column, so the volume stays at 10.
  const struct {
    int volume;
    bool started;
    unsigned frequency;
  } rows[] = {{40, true, 8363}, {20, false, 8363}, {40, false, 8363},
              {40, true, 32000}, {10, true, 4181}, {10, false, 4181}};
  for (int row = 0; row < 6; row++) {
    SCOPED_TRACE(row);
    song.Run(1);
    EXPECT_EQ(song->channels[0].volume, rows[row].volume);
    EXPECT_EQ(!song.driver.Lines("StartVoice").empty(), rows[row].started);
    EXPECT_EQ(song.driver.voices[0].frequency, rows[row].frequency);
  }
  EXPECT_EQ(song->channels[0].pan, 50);
  EXPECT_EQ(song->channels[0].basePan, 50);
  // The driver's pan scale is four times finer than the channel's: 50 x 4 = 200.
  EXPECT_EQ(song.driver.voices[0].panning, 200);
}

TEST(ItReplay, CellsThatStartNothing) {
  const struct {
    const char* what;
    ItCell cell;
  } cases[] = {
      {"instrument above the count", {.note = 60, .instrument = 2}},
      {"no instrument yet", {.note = 60}},
      {"keyboard sample above the count", {.note = 61, .instrument = 1}},
      {"keyboard note above 119", {.note = 62, .instrument = 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItSongPlan plan = ItSongWithCells({c.cell});
    // A keyboard entry is {note, sample}, with samples counted from 1. The list is grown to 120
    // entries first so that 61 and 62 can be replaced: one then names sample 5, the other note
    // 130.
    plan.instruments[0].keyboard.resize(120, {60, 1});
    plan.instruments[0].keyboard[61] = {61, 5};
    plan.instruments[0].keyboard[62] = {130, 1};
    ItSong song(plan);
    song.Run(1);
    EXPECT_TRUE(song.driver.Lines("StartVoice").empty());
    EXPECT_EQ(song->channels[0].voice, nullptr);
  }
}

// Note 255 releases the key and 254 cuts the voice. Row 2 has no cell, which shows that the
// key-off line is repeated while the key stays up. The cut on row 3 must win over the instrument
// in the same cell.
TEST(ItReplay, NoteOffAndNoteCut) {
  ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1},
                                     {.row = 1, .channel = 0, .note = 255},
                                     {.row = 3, .channel = 0, .note = 254, .instrument = 1}},
                                    1);
  ItSong song(plan);
  EXPECT_EQ(VoiceLines(song.Run(1), "KeyOnVoice", 0).size(), 1u);
  EXPECT_EQ(VoiceLines(song.Run(1), "KeyOffVoice", 0).size(), 1u);
  EXPECT_EQ(VoiceLines(song.Run(1), "KeyOffVoice", 0).size(), 1u);  // every tick
  const VoiceTick cut = song.Voice(1, 0)[0];
  EXPECT_EQ(cut.stops, 1);
  EXPECT_FALSE(cut.started());  // the cut drops the instrument
  EXPECT_FALSE(song->voices[0].active);
}

TEST(ItReplay, AnInstrumentBesideANoteOffStartsNothing) {
  // None of these is a playable note, as those end at 119. Just 255 releases the key; 120 and 253
  // leave it down. Row 0 sets volume 20 so that the change to 64 on row 1 can be seen.
  for (int note : {120, 253, 255}) {
    ItSongPlan plan =
        ItSongWithCells({{.row = 0, .channel = 0, .note = 50, .instrument = 1, .volume = 20},
                         {.row = 1, .channel = 0, .note = note, .instrument = 1}},
                        1);
    ItSong song(plan);
    song.Run(1);
    song.Run(1);
    EXPECT_TRUE(song.driver.Lines("StartVoice").empty()) << note;
    EXPECT_EQ(song->channels[0].volume, 64) << note;  // the instrument still sets the volume
    EXPECT_EQ(song->voices[0].keyOn, note == 255 ? 0 : 1) << note;
  }
}

// A slide needs a sounding voice. On row 1 note 72 becomes the target, 2 x 8363 = 16726, while the
// channel keeps note 60 and its frequency for this single tick. After the cut on row 2 there is
// nothing to slide from, so note 48 on row 3 starts afresh at 4181, although its volume column
// asks for a slide.
TEST(ItReplay, TonePortamentoOnAPlayingAndOnAStoppedVoice) {
  ItSongPlan plan =
      ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1},
                       {.row = 1, .channel = 0, .note = 72, .command = 'G', .parameter = 8},
                       {.row = 2, .channel = 0, .note = 254},
                       {.row = 3, .channel = 0, .note = 48, .volume = 193 + 3}},
                      1);
  ItSong song(plan);
  song.Run(1);
  const Lines glide = song.Run(1);
  EXPECT_TRUE(song.driver.Lines("StartVoice").empty());  // the playing note stays
  EXPECT_EQ(song->channels[0].portamentoTarget, 16726u);
  EXPECT_EQ(song->channels[0].note, 60);
  EXPECT_EQ(song.driver.voices[0].frequency, 8363u);
  song.Run(1);
  song.Run(1);  // the voice was cut: the note starts normally
  EXPECT_EQ(song.driver.Lines("StartVoice").size(), 1u);
  EXPECT_EQ(song->channels[0].note, 48);
  EXPECT_EQ(song.driver.voices[0].frequency, 4181u);
}

// Bit 7 has opposite meanings in the two pans: set, it makes a sample pan count but an instrument
// pan be ignored. Separation adds (note - centre) x separation / 8, rounded toward zero, and the
// result is held to 0..64: 60 + 119 x 32 / 8 = 536 becomes 64. A sample pan is not shifted, or the
// second case would not stay at 12.
TEST(ItReplay, NoteSetUpPans) {
  const struct {
    const char* what;
    int samplePan, instrumentPan, separation, centre, note, pan;
  } cases[] = {
      {"channel pan", 0, 128 | 10, 0, 60, 60, 32},
      {"sample pan wins", 0x80 | 12, 50, 32, 0, 60, 12},
      {"instrument pan", 0, 40, 0, 60, 60, 40},
      {"separation up", 0, 32, 8, 60, 72, 44},     // (12 x 8) >> 3
      {"separation down", 0, 32, 8, 60, 59, 31},   // (-8 + 7) >> 3 = -1
      {"separation limited", 0, 60, 32, 0, 119, 64},
      {"negative separation", 0, 10, -32, 60, 119, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = c.note, .instrument = 1}});
    plan.samples[0].defaultPan = c.samplePan;
    plan.instruments[0].defaultPan = c.instrumentPan;
    plan.instruments[0].pitchPanSeparation = c.separation;
    plan.instruments[0].pitchPanCentre = c.centre;
    ItSong song(plan);
    song.Run(1);
    EXPECT_EQ(song->channels[0].pan, c.pan);
    // A note's own pan goes to pan alone; basePan keeps the channel's setting of 32.
    EXPECT_EQ(song->channels[0].basePan, 32);
  }
}

TEST(ItReplay, InstrumentFilterIsTakenWhenItsBitIsSet) {
  ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1},
                                     {.row = 0, .channel = 1, .note = 60, .instrument = 2}});
  plan.instruments.assign(2, ItInstrumentPlan{});
  plan.instruments[0].cutoff = 0x80 | 90;
  plan.instruments[0].resonance = 0x80 | 20;
  plan.instruments[1].cutoff = 90;  // bit 7 clear: not applied
  ItSong song(plan);
  const Lines log = song.Run(1);
  EXPECT_EQ(VoiceLines(log, "SetVoiceFilter", 0), (Lines{"SetVoiceFilter 0 90 20"}));
  // 127 and 0 are the cutoff and resonance a voice is given when its instrument sets neither.
  EXPECT_EQ(VoiceLines(log, "SetVoiceFilter", 1), (Lines{"SetVoiceFilter 1 127 0"}));
}

}  // namespace
