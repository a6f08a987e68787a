/*
 * Plays short songs made of a few note cells and checks, tick by tick, what the replay computes
 * and what reaches a recording driver. Most tests run a number of ticks and index the results by
 * tick: row n begins at tick n times the speed, which is 6 unless the plan sets another. Tests
 * about positions use speed 1, so that one tick is one row. The expected numbers follow from the
 * period, envelope and fade-out arithmetic, traced beside the cases.
 */
#include <gtest/gtest.h>

#include "mixer/flags.h"
#include "tests/formats/xm/xm_harness.h"

namespace {

using Ints = std::vector<int>;

XmNoteCell Play(int row, int channel = 0, int note = kXmC4, int instrument = 1) {
  return {.row = row, .channel = channel, .note = note, .instrument = instrument};
}

// (position, row) of each row the song plays, read on its tick 0.
std::vector<std::pair<int, int>> Rows(XmSong& song, int rows) {
  std::vector<std::pair<int, int>> seen;
  for (int r = 0; r < rows; r++) {
    song->Tick();
    seen.emplace_back(song->GetPosition(), song->GetRow());
    // Tick 0 has been played already, so speed - 1 ticks complete the row. The speed is read after
    // tick 0 so that a change made by the row itself counts. Calls have to begin at a row
    // boundary, or the pairs would be read in the middle of rows.
    for (int t = 1; t < song->speed; t++) song->Tick();
  }
  return seen;
}

TEST(XmReplay, FirstTickPlaysRowZeroAtTheStoredSpeedAndBpm) {
  const struct {
    int tempo, bpm, speed, playedBpm;
  } cases[] = {{31, 140, 31, 140}, {0, 125, 6, 125}, {256, 0x100, 6, 125}, {3, 0x120, 3, 32}};
  for (const auto& c : cases) {
    XmSongPlan plan = XmSongWithNotes({Play(0)}, c.tempo);
    plan.bpm = c.bpm;
    XmSong song(plan);
    EXPECT_EQ(song.StartTicks(1), Ints{0}) << c.tempo;
    EXPECT_EQ(song->row, 0);
    EXPECT_EQ(song->tick, 0);
    EXPECT_EQ(song->speed, c.speed) << c.tempo;
    EXPECT_EQ(song.driver.tempo, c.playedBpm) << c.bpm;
  }
}

TEST(XmReplay, NoRowBeforeTheFirstTick) {
  XmSong song(XmSongPlan{});
  EXPECT_EQ(song->GetRow(), -1);
  song.Run(1);
  EXPECT_EQ(song->GetRow(), 0);
}

TEST(XmReplay, PeriodsInBothFrequencyModes) {
  XmSong linear(XmSongPlan{}, false);
  XmSongPlan amigaPlan;
  amigaPlan.flags = 0;
  XmSong amiga(amigaPlan, false);
  const struct {
    XmSong* song;
    int note, finetune, period;
  } cases[] = {
      {&linear, 48, 0, 4608},
      {&linear, 48, -3, 4609},
      {&linear, 48, 127, 4545},
      {&linear, 119, -128, 128},
      {&linear, 200, 0, 64},  // past 119: as 119
      {&amiga, 48, 0, 1712},
      {&amiga, 48, 8, 1706},
      {&amiga, 48, -8, 1718},
      {&amiga, 95, 0, 113},
      {&amiga, 0, -128, 907 * 32},
      {&amiga, 0, 0, 27392},
      // B with finetune 120 slides toward the next octave's C.
      {&amiga, 11, 120, (431 * 8 + 428 * 8) * 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ((*c.song)->GetPeriod(c.note, c.finetune), c.period) << c.note << " " << c.finetune;
  EXPECT_EQ(linear->GetFrequency(4608), 8363u);
  EXPECT_EQ(amiga->GetFrequency(1712), 8363u);
  // Each 768 units halve the frequency. 24576 lies 26 octaves below 4608, where 8363 Hz comes to
  // less than 1 and is cut to 0.
  EXPECT_EQ(linear->GetFrequency(768 * 32), 0u);
}

TEST(XmReplay, ANoteReachesTheDriverAt8363HzInBothModes) {
  // The flags value chooses the period table, 0 for Amiga and 1 for linear. The periods differ
  // (1712 and 4608) but the same note has to sound at the same rate.
  for (int flags : {0, 1}) {
    XmSongPlan plan = XmSongWithNotes({Play(0)});
    plan.flags = flags;
    XmSong song(plan);
    const ChannelTick t = song.Run(1)[0];
    EXPECT_TRUE(t.started());
    EXPECT_EQ(t.frequency, 8363u) << flags;
    EXPECT_EQ(t.driverVolume, 255);  // fade-out, global, envelope and volume all full
    EXPECT_EQ(t.panning, 128);
    const RecordingDriver::VoiceState& v = song.driver.voices[song.Channel().voice];
    EXPECT_EQ(v.flags, SF_SIGNED | SF_DELTA | SF_BALANCE);
    EXPECT_EQ(v.length, 1000u);
  }
}

TEST(XmReplay, EachTickSendsEveryVoiceItsSettingsInOrder) {
  XmSongPlan plan = XmSongWithNotes({{.row = 0,
                                      .channel = 1,
                                      .note = kXmC4,
                                      .instrument = 1,
                                      .effect = XmEffect('Z'),
                                      .parameter = 0x20}});
  plan.channels = 2;
  plan.bpm = 100;
  XmSong song(plan);
  song->Tick();
  // Voice 0 has no note, yet it gets its volume, panning and filter on this tick; it gets no
  // frequency. Voice 1 is started before its settings are sent, and the tempo follows after all
  // voices. The effect's 0x20 arrives as filter value 32.
  const std::vector<std::string> expected = {"SetVoiceVolume 0 0",
                                             "SetVoicePanning 0 128",
                                             "SetVoiceFilter 0 127 0",
                                             "StartVoice 1 0 0 1000 0 0 0 0 482",
                                             "SetVoiceVolume 1 255",
                                             "SetVoicePanning 1 128",
                                             "SetVoiceFrequency 1 8363",
                                             "SetVoiceFilter 1 32 0",
                                             "SetTempo 100"};
  EXPECT_EQ(song.driver.TakeLog(), expected);
}

TEST(XmReplay, NotesWithoutASampleStopTheVoice) {
  // Row 2 starts the voice again so that the stop on row 3 can be told apart from the one on row
  // 1. At speed 6 the four rows begin on ticks 0, 6, 12 and 18.
  XmSongPlan plan = XmSongWithNotes({Play(0), Play(1, 0, kXmC4, 5), Play(2), Play(3, 0, kXmD4, 1)});
  // Instrument 1 has three samples; D-4 maps to sample 5.
  plan.instruments[0].samples = {XmSamplePlan{}, XmSamplePlan{}, XmSamplePlan{}};
  // Notes in cells count from 1 and the sample map from 0, hence the - 1.
  plan.instruments[0].sampleMap[kXmD4 - 1] = 5;
  XmSong song(plan);
  const std::vector<ChannelTick> run = song.Run(24);
  EXPECT_TRUE(run[0].started());
  EXPECT_TRUE(run[6].stopped()) << "instrument above the count";
  EXPECT_TRUE(run[12].started());
  EXPECT_TRUE(run[18].stopped()) << "map names a missing sample";
  // D is two semitones above C: 4608 - 2 x 64 = 4480.
  EXPECT_EQ(run[18].period, 4480);  // the period is set all the same
}

TEST(XmReplay, KeyOffCutsWithoutVolumeEnvelopeAndFadesWithOne) {
  XmSongPlan plan = XmSongWithNotes({Play(0), {.row = 1, .note = kXmKeyOffNote}}, 2);
  XmSong cut(plan);
  EXPECT_EQ(cut.Volumes(4), (Ints{64, 64, 0, 0}));

  // The envelope stays at 64 throughout, so whatever falls after the key-off comes from the
  // fade-out.
  plan.instruments[0].volumeEnvelope = {{{0, 64}, {10, 64}}, 1};
  plan.instruments[0].fadeout = 1024;
  XmSong fade(plan);
  // Plays row 0, two ticks, so that the first value collected below belongs to the key-off tick.
  // Taking 1024 from 32768 on each tick reaches 0 on the 32nd, at index 31, and the next tick has
  // to stay there.
  fade.Run(2);
  Ints fadeouts;
  for (int t = 0; t < 33; t++) {
    fade.Run(1);
    fadeouts.push_back(fade.Channel().fadeoutVolume);
  }
  EXPECT_EQ(fadeouts[0], 32768 - 1024);
  EXPECT_EQ(fadeouts[30], 1024);
  EXPECT_EQ(fadeouts[31], 0);  // after 32 ticks
  EXPECT_EQ(fadeouts[32], 0);
  EXPECT_EQ(fade.Channel().outputVolume, 64);  // only the fade-out fell
  EXPECT_EQ(fade.driver.voices[0].volume, 0);
}

TEST(XmReplay, AnInstrumentWithoutANoteResetsButDoesNotRestart) {
  // Volume column 0x20 means volume 16, since 0x10 stands for 0. It differs from the sample's own
  // 48, so row 2 shows that the instrument number alone brings the sample's volume back.
  XmSongPlan plan = XmSongWithNotes({{.row = 0, .note = kXmC4, .instrument = 1, .volume = 0x20},
                                     {.row = 1, .note = kXmKeyOffNote},
                                     {.row = 2, .instrument = 1}},
                                    2);
  plan.instruments[0].samples[0].volume = 48;
  plan.instruments[0].samples[0].panning = 40;
  plan.instruments[0].volumeEnvelope = {{{0, 64}, {10, 0}}, 1};
  XmSong song(plan);
  const std::vector<ChannelTick> run = song.Run(6);
  EXPECT_EQ(run[0].volume, 16);
  EXPECT_FALSE(run[4].started());
  EXPECT_EQ(run[4].volume, 48);
  EXPECT_EQ(run[4].panning, 40);
  EXPECT_EQ(song.Channel().keyOn, 1);
  EXPECT_EQ(song.Channel().fadeoutVolume, 32768);
  // Ticks 4 and 5 have each moved the position on by one since the restart. Without it the
  // position would have counted from tick 0.
  EXPECT_EQ(song.Channel().volumeEnvelopePosition, 2);  // restarted at tick 4
}

TEST(XmReplay, SampleOffsetPastTheEndOfAnUnloopedSampleStartsNothing) {
  XmSongPlan plan =
      XmSongWithNotes({Play(0),
                       {.row = 1, .note = kXmD4, .instrument = 1, .effect = 9, .parameter = 4},
                       {.row = 2, .note = kXmD4, .instrument = 1, .effect = 9, .parameter = 3}});
  XmSong song(plan);
  const std::vector<ChannelTick> run = song.Run(13);
  EXPECT_TRUE(run[0].started());
  EXPECT_FALSE(run[6].started());  // 1024 >= 1000 frames
  EXPECT_FALSE(run[6].stopped());
  EXPECT_TRUE(run[12].started());
  EXPECT_EQ(run[12].start, 768u);
}

TEST(XmReplay, VolumeEnvelopeSustainsThenLoops) {
  XmSongPlan plan = XmSongWithNotes({Play(0), {.row = 3, .note = kXmKeyOffNote}}, 5);
  // Value = tick for ticks 0..20, sustain at tick 10, loop 12..20.
  plan.instruments[0].volumeEnvelope = {{{0, 0}, {20, 20}}, 7, 1, 2, 3};
  plan.instruments[0].volumeEnvelope.points = {{0, 0}, {10, 10}, {12, 12}, {20, 20}};
  XmSong song(plan);
  Ints values;
  for (int t = 0; t < 40; t++) {
    // The position is taken before the tick runs, because the tick reads the envelope there and
    // then moves on. At speed 5 the key-off of row 3 falls on tick 15, which still reads 10.
    const uint16_t before = song.Channel().volumeEnvelopePosition;
    song.Run(1);
    values.push_back(before);
  }
  // Positions read on ticks 0..14: 0..10 then held at 10 until key-off at tick 15.
  for (int t = 0; t <= 10; t++) EXPECT_EQ(values[t], t) << t;
  EXPECT_EQ(values[14], 10);
  EXPECT_EQ(values[15], 10);
  EXPECT_EQ(values[16], 11);
  // After key-off the position runs on and cycles 12..19.
  EXPECT_EQ((Ints(values.begin() + 17, values.begin() + 27)),
            (Ints{12, 13, 14, 15, 16, 17, 18, 19, 12, 13}));
}

TEST(XmReplay, PanningEnvelopeSwingsWithinTheRoomLeft) {
  const struct {
    int panning, envelope, expected;
  } cases[] = {{128, 64, 255}, {128, 0, 0},   {128, 32, 128},
               {0, 64, 0},     {255, 0, 254}, {192, 48, 224}};
  for (const auto& c : cases) {
    XmSongPlan plan = XmSongWithNotes({Play(0)});
    plan.instruments[0].samples[0].panning = c.panning;
    plan.instruments[0].panningEnvelope = {{{0, c.envelope}, {1, c.envelope}}, 1};
    XmSong song(plan);
    EXPECT_EQ(song.Run(1)[0].panning, c.expected) << c.panning << " " << c.envelope;
  }
}

TEST(XmReplay, AutoVibratoSweepsInAndEndsUnfinishedAtKeyOff) {
  XmSongPlan plan = XmSongWithNotes({Play(0)});
  plan.instruments[0].vibratoType = 1;  // square: +64 for the first half
  plan.instruments[0].vibratoDepth = 8;
  plan.instruments[0].vibratoSweep = 4;
  // With rate 0 the wave stays at its first step, +64, so the changes from tick to tick come from
  // the sweep alone.
  plan.instruments[0].vibratoRate = 0;
  XmSong song(plan);
  Ints frequencies;
  for (const ChannelTick& t : song.Run(6)) frequencies.push_back(static_cast<int>(t.frequency));
  // Depth 0, 8, 16, 24, then 32: the period falls by 64 x depth >> 8.
  const Ints periods = {4608, 4606, 4604, 4602, 4600, 4600};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(frequencies[i], static_cast<int>(song->GetFrequency(periods[i]))) << i;
  EXPECT_EQ(song.Channel().outputPeriod, 4608);  // the channel keeps its own period
}

TEST(XmReplay, AutoVibratoTypesPastThreeDoNotModulate) {
  XmSongPlan plan = XmSongWithNotes({Play(0)});
  plan.instruments[0].vibratoType = 4;
  // Depth and rate are set well above 0, so an unmoved frequency is due to the type and not to a
  // vibrato without strength.
  plan.instruments[0].vibratoDepth = 15;
  plan.instruments[0].vibratoRate = 40;
  XmSong song(plan);
  for (const ChannelTick& t : song.Run(6)) EXPECT_EQ(t.frequency, 8363u);
}

TEST(XmReplay, PositionsFollowTheRestartRules) {
  const struct {
    const char* label;
    std::vector<int> orders;
    int restart;
    std::vector<int> positions;  // at row 0 of each pattern pass
  } cases[] = {
      {"restart inside the song", {0, 0, 0}, 1, {0, 1, 2, 1, 2}},
      {"restart past the length repeats that entry", {0, 0}, 5, {0, 1, 5, 5, 5}},
  };
  for (const auto& c : cases) {
    XmSongPlan plan;
    plan.tempo = 1;
    plan.orders = c.orders;
    plan.restart = c.restart;
    plan.patterns[0].rows = 2;
    XmSong song(plan);
    Ints positions;
    // Each pass is two rows long, so twice as many rows as expected positions are played, and row
    // 0 marks the start of a pass.
    for (const auto& [position, row] : Rows(song, 2 * static_cast<int>(c.positions.size())))
      if (row == 0) positions.push_back(position);
    EXPECT_EQ(positions, c.positions) << c.label;
  }
}

TEST(XmReplay, PositionRequestsActAtTheNextRow) {
  XmSongPlan plan;
  plan.tempo = 1;
  plan.orders = {0, 0, 0};
  plan.restart = 1;
  XmSong song(plan);
  song.Run(3);
  song->PrevPosition();  // at position 0: nothing
  EXPECT_TRUE(song.driver.Lines("StopVoice").empty());
  // The request silences the four channels at once, but the position itself changes when the next
  // row begins.
  song->NextPosition();
  EXPECT_EQ(song.driver.Lines("StopVoice").size(), 4u);
  EXPECT_EQ(Rows(song, 1)[0], std::make_pair(1, 0));
  song->NextPosition();
  // Both calls start from position 1, which has not changed between them, so they ask for the same
  // target and do not add up to 3.
  song->NextPosition();  // asks for position 2 again
  EXPECT_EQ(Rows(song, 1)[0], std::make_pair(2, 0));
  song->NextPosition();  // past the end: the restart position
  EXPECT_EQ(Rows(song, 1)[0], std::make_pair(1, 0));
  song->PrevPosition();
  EXPECT_EQ(Rows(song, 1)[0], std::make_pair(0, 0));

  PlaybackState state;
  EXPECT_EQ(song->SaveState(nullptr), 6);
  song->SaveState(&state);
  EXPECT_EQ(state.position, 0);
  EXPECT_EQ(state.row, 0);
  EXPECT_EQ(state.speed, 1);
  EXPECT_EQ(state.tempo, 125);
  // The fields are position, row, speed and tempo, in that order.
  state = {2, 17, 3, 0};
  song->RestoreState(&state);
  // The current row has played one tick at speed 1. The restored speed of 3 applies to it at once,
  // so two more ticks are due before row 17 of position 2 is reached.
  song.Run(2);  // the rest of the current row at the restored speed
  EXPECT_EQ(Rows(song, 1)[0], std::make_pair(2, 17));
  EXPECT_EQ(song->speed, 3);
  EXPECT_EQ(song->tempo, 125);  // a BPM of 0 is not taken
}

TEST(XmReplay, PastTheEndWithTheLoopFlagClearTheSongFinishes) {
  XmSongPlan plan;
  plan.tempo = 1;
  plan.orders = {0};
  plan.patterns[0].rows = 2;
  XmSong song(plan);
  song->SetLoop(0);
  // These two ticks are the whole song, two rows at speed 1. The end is noticed by the tick that
  // would need a third row.
  song.Run(2);
  EXPECT_FALSE(song->IsFinished());
  song.driver.ClearLog();
  song->Tick();
  EXPECT_TRUE(song->IsFinished());
  EXPECT_TRUE(song.driver.log.empty());  // no handling, no voice update, no time
  // Two ticks of 20 ms at 125 BPM; the finishing tick adds nothing.
  EXPECT_EQ(song->playTime, 40);
}

TEST(XmReplay, OrderEntriesPastThePatternsAndEmptyPatternsPlayEmptyRows) {
  XmSongPlan plan;
  plan.tempo = 1;
  // Entry 7 has no pattern in a song of two, entry 1 names the pattern with 0 rows, and entry 0
  // follows to show that playing goes on normally after both.
  plan.orders = {7, 1, 0};
  plan.patterns = {XmPatternPlan{.rows = 3}, XmPatternPlan{.rows = 0}};
  XmSong song(plan);
  // At one tick per row, 64 rows for the first entry, one for the second and the first row of the
  // third make 66.
  const auto rows = Rows(song, 66);
  EXPECT_EQ(rows[63], std::make_pair(0, 63));  // the empty pattern has 64 rows
  EXPECT_EQ(rows[64], std::make_pair(1, 0));   // a 0-row pattern plays one empty row
  EXPECT_EQ(rows[65], std::make_pair(2, 0));
}

}  // namespace
