/*
 * Plays small built songs and checks how notes are given voices and what the voices then send to
 * the recording driver. A channel points at its foreground voice; a new note may push that voice
 * to the background, where it sounds on until it is freed or stolen. The tests on new notes,
 * duplicates and stealing run at speed 1, so one tick is one row and the state can be read or
 * changed between two rows. Several tests write voice fields or driver state by hand between ticks
 * and look at what the next tick makes of them.
 */
#include <gtest/gtest.h>

#include "mixer/flags.h"
#include "tests/formats/it/it_harness.h"

namespace {

using Lines = std::vector<std::string>;

// Channel 0 plays note 60 on row 0 and note 64 on row 1 with one instrument.
ItSongPlan TwoNotes(ItInstrumentPlan instrument) {
  // Speed 1 puts the second note on the second tick, so a test can run one tick, then catch the
  // log of the new note alone.
  ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1},
                                     {.row = 1, .channel = 0, .note = 64, .instrument = 1}},
                                    1);
  plan.instruments = {instrument};
  return plan;
}

// The table pairs each action with the voice the second note gets and the state the first voice is
// left in. The old voice keeps sounding in the background for actions 1 to 3, with channel 0 still
// recorded as its owner.
TEST(ItVoices, NewNoteActions) {
  const struct {
    int action;
    int newVoice;
    bool oldActive, oldKeyOn, oldFading;
  } cases[] = {
      {0, 0, true, true, false},   // cut: the freed voice takes the new note
      {1, 1, true, true, false},   // continue
      {2, 1, true, false, true},   // note off; without an envelope the fade starts too
      {3, 1, true, true, true},    // note fade
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    ItSong song(TwoNotes(ItInstrumentPlan{.newNoteAction = c.action}));
    song.Run(1);
    const Lines log = song.Run(1);
    EXPECT_EQ(song->channels[0].voice, &song->voices[c.newVoice]);
    EXPECT_EQ(song.Driven(c.newVoice).starts, 1);
    // After a cut, voice 0 already holds the new note, so there is no old voice left to look at.
    if (c.newVoice == 0) continue;
    const IT_VOICE& old = song->voices[0];
    EXPECT_EQ(old.background, 1);
    EXPECT_EQ(old.owner, 0);
    EXPECT_EQ(old.active != 0, c.oldActive);
    EXPECT_EQ(old.keyOn != 0, c.oldKeyOn);
    EXPECT_EQ(old.fading != 0, c.oldFading);
    // The key state is sent to the driver once in the tick, as on or off, also for a voice in the
    // background.
    EXPECT_EQ(VoiceLines(log, c.oldKeyOn ? "KeyOnVoice" : "KeyOffVoice", 0).size(), 1u);
  }
}

TEST(ItVoices, NewNoteActionCutStopsABackgroundedVoiceThatKeepsPlaying) {
  // Continue first, then a cut on the new note: the voice of row 0 stays,
  // the voice of row 1 is cut when row 2 starts a note.
  ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1},
                                     {.row = 1, .channel = 0, .note = 64, .instrument = 2},
                                     {.row = 2, .channel = 0, .note = 67, .instrument = 2}},
                                    1);
  // On row 1 the old note's instrument says continue and the new note's says cut. Voice 0 plays
  // on, so the action is taken from the instrument of the note being replaced.
  plan.instruments = {ItInstrumentPlan{.newNoteAction = 1}, ItInstrumentPlan{.newNoteAction = 0}};
  ItSong song(plan);
  song.Run(3);
  EXPECT_TRUE(song->voices[0].active);
  EXPECT_EQ(song->channels[0].voice, &song->voices[1]);
  EXPECT_EQ(song.Driven(1).starts, 1);
  EXPECT_EQ(song->voices[1].note, 67);
}

// Type 1 compares the note, 2 the sample and 3 the instrument; action 0 cuts, 1 is note off and 2
// fades. A voice that does not match falls through to the new-note action, here continue, and so
// still goes to the background but with its key on and no fade.
TEST(ItVoices, DuplicateChecks) {
  // Voice 0 plays note 60 of instrument 1 (sample 1); row 1 brings the given
  // note and instrument. The continue action keeps any voice that the check
  // leaves playing, so the new note then goes to voice 1; a voice the check
  // cut is free and takes the new note itself.
  const struct {
    const char* what;
    int type, action, note, instrument;
    bool cut, keyOff, fading;
  } cases[] = {
      {"note, same note: cut", 1, 0, 60, 1, true, false, false},
      {"note, other note", 1, 0, 62, 1, false, false, false},
      {"sample, other note on the same sample: note off (and so the fade)", 2, 1, 62, 1, false,
       true, true},
      {"sample, other sample", 2, 0, 61, 1, false, false, false},
      {"instrument: fade", 3, 2, 62, 1, false, false, true},
      {"other instrument", 3, 0, 60, 2, false, false, false},
      {"action above 2 does nothing", 3, 3, 60, 1, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItSongPlan plan =
        ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1},
                         {.row = 1, .channel = 0, .note = c.note, .instrument = c.instrument}},
                        1);
    // Two samples are needed because key 61 plays the second one.
    plan.samples.assign(2, ItSamplePlan{});
    ItInstrumentPlan instrument{
        .newNoteAction = 1, .duplicateCheckType = c.type, .duplicateCheckAction = c.action};
    // Keys 61 and 62 are set apart from key 60 in different ways: 61 plays another sample, 62
    // another note on the same sample. That lets a sample check match at 62 and miss at 61, and a
    // note check miss at 62.
    instrument.keyboard.resize(120, {60, 1});
    instrument.keyboard[61] = {61, 2};
    instrument.keyboard[62] = {62, 1};
    // Both instruments have the same settings, so the "other instrument" case differs from the
    // first note in the instrument number alone.
    plan.instruments = {instrument, instrument};
    ItSong song(plan);
    song.Run(1);
    song.Run(1);
    EXPECT_EQ(song->channels[0].voice, &song->voices[c.cut ? 0 : 1]);
    if (c.cut) continue;
    const IT_VOICE& old = song->voices[0];
    EXPECT_TRUE(old.active);
    EXPECT_EQ(old.background, 1);
    EXPECT_EQ(old.keyOn == 0, c.keyOff);
    // Note off sets the fade too, as the instrument has no envelope to hold the sound.
    EXPECT_EQ(old.fading != 0, c.fading);
  }
}

// Channel 1 plays the same note with the same instrument, which would cut voice 0 if both were on
// one channel. Both voices must sound on.
TEST(ItVoices, DuplicateCheckOnlyTouchesVoicesOfItsChannel) {
  ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1},
                                     {.row = 1, .channel = 1, .note = 60, .instrument = 1}},
                                    1);
  plan.instruments = {ItInstrumentPlan{.duplicateCheckType = 1, .duplicateCheckAction = 0}};
  ItSong song(plan);
  song.Run(2);
  EXPECT_TRUE(song->voices[0].active);
  EXPECT_EQ(song->channels[0].voice, &song->voices[0]);
  EXPECT_EQ(song->channels[1].voice, &song->voices[1]);
}

// 32 channels start a note on row 0 with the given action; channel 32 plays
// one more on row 1.
ItSongPlan FullHouse(int action, int secondRowChannel) {
  ItSongPlan plan;
  plan.speed = 1;
  for (int c = 0; c < 32; c++)
    plan.patterns[0].cells.push_back({.row = 0, .channel = c, .note = 60, .instrument = 1});
  plan.patterns[0].cells.push_back(
      {.row = 1, .channel = secondRowChannel, .note = 72, .instrument = 1});
  plan.instruments = {ItInstrumentPlan{.newNoteAction = action}};
  return plan;
}

// Voices 0..31 are the ones with a driver voice, and all are in the foreground. Channel 40 has no
// voice of its own to push to the background, so nothing can be stolen, no start reaches the
// driver and the channel stays without a voice.
TEST(ItVoices, AllForegroundVoicesBusyDropsTheNote) {
  ItSong song(FullHouse(1, 40));
  song.Run(1);
  for (int v = 0; v < 32; v++) EXPECT_EQ(song->channels[v].voice, &song->voices[v]);
  const Lines log = song.Run(1);
  EXPECT_TRUE(song.driver.Lines("StartVoice").empty());
  EXPECT_EQ(song->channels[40].voice, nullptr);
  EXPECT_EQ(song->voices[32].owner, -1);  // voices without a driver voice are never taken
}

// With no voice free, the background voice with the lowest fade level loses its place, and among
// equals the lowest number. Levels 700 and 900 both lie below voice 3's 1024, so voice 20 at 700
// is taken. In the last case voice 25 is detached before 12, yet 12 goes: the voice number
// decides, not the order of detaching.
TEST(ItVoices, StealingTakesTheBackgroundVoiceWithTheLowestFadeLevel) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> background;  // {voice, fade level}
    int taken;
  } cases[] = {
      // Channel 3's continue action sends voice 3 to the background at 1024.
      {"only the note just moved", {}, 3},
      {"a lower fade level elsewhere", {{20, 700}, {9, 900}}, 20},
      {"a lower-numbered voice also at 1024", {{1, 1024}}, 1},
      {"a higher-numbered voice at 1024", {{30, 1024}}, 3},
      {"equal lower levels: the first", {{25, 5}, {12, 5}}, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItSong song(FullHouse(1, 3));
    song.Run(1);
    // Done between the rows, after all 32 voices have started and before channel 3's second note
    // looks for one. The fade level is set after Detach so that the test's value is the one that
    // stands.
    for (const auto& [voice, fade] : c.background) {
      song->Detach(song->voices[voice]);
      song->voices[voice].fadeLevel = static_cast<uint16_t>(fade);
    }
    song.Run(1);
    EXPECT_EQ(song->channels[3].voice, &song->voices[c.taken]);
    EXPECT_EQ(song.Driven(c.taken).starts, 1);
    EXPECT_EQ(song->voices[c.taken].note, 72);
  }
}

// Faded voices must be freed before the row's notes look for a voice. Voices 5 and 17 both come
// free in this tick, and the note takes the lower number.
TEST(ItVoices, AVoiceFadedOutIsFreedAtTheNextVoiceCheck) {
  ItSong song(FullHouse(1, 3));
  song.Run(1);
  song->voices[17].fadeLevel = 0;
  song->Detach(song->voices[17]);
  song->voices[5].fadeLevel = 0;  // foreground: freed all the same
  song.Run(1);
  EXPECT_FALSE(song->voices[17].active);
  // Channel 3's note went to the first free voice, before voice 3 itself
  // (in the background at 1024) was considered.
  EXPECT_EQ(song->channels[3].voice, &song->voices[5]);
  EXPECT_EQ(song.Driven(5).starts, 1);
}

// Every case spoils one playing voice between two ticks, and the next tick alone must free it. The
// changes are lambdas without captures, so they fit a plain function pointer and get both the
// voice and the driver, whichever they need.
TEST(ItVoices, VoiceCheckFreesSilentAndStoppedVoices) {
  const struct {
    const char* what;
    void (*change)(IT_VOICE&, RecordingDriver&);
  } cases[] = {
      {"sample global volume 0", [](IT_VOICE& v, RecordingDriver&) { v.sampleGlobalVolume = 0; }},
      {"instrument global volume 0",
       [](IT_VOICE& v, RecordingDriver&) { v.instrumentGlobalVolume = 0; }},
      {"background at volume 0",
       [](IT_VOICE& v, RecordingDriver&) {
         // Both fields are needed: note volume 0 alone does not free a voice, as the end of this
         // test shows.
         v.background = 1;
         v.noteVolume = 0;
       }},
      {"the driver's end of sample",
       [](IT_VOICE&, RecordingDriver& d) { d.voices[0].active = false; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItSong song(ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1}}));
    song.Run(1);
    c.change(song->voices[0], song.driver);
    song.Run(1);
    EXPECT_FALSE(song->voices[0].active);
  }
  // Note volume 0 in the foreground keeps the voice.
  ItSong song(
      ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1, .volume = 0}}));
  song.Run(2);
  EXPECT_TRUE(song->voices[0].active);
}

// The built sample is 100 long, so 99 is its last valid start. An offset of 100 or more starts
// from 0, but with the old effects flag (16) it starts at the last position, 99.
TEST(ItVoices, StartOffsetsPastTheEnd) {
  const struct {
    bool oldEffects;
    uint32_t offset;
    unsigned start;
  } cases[] = {{false, 50, 50}, {false, 100, 0}, {false, 5000, 0}, {true, 100, 99}, {true, 99, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1}});
    if (c.oldEffects) plan.songFlags |= 16;
    ItSong song(plan);
    song.Run(1);
    IT_VOICE& voice = song->voices[0];
    voice.startOffset = c.offset;
    // The pending flag makes the next tick start the voice again, from the offset just set,
    // without a new note.
    voice.startPending = 1;
    song.Run(1);
    EXPECT_EQ(song.driver.voices[0].start, c.start);
  }
}

TEST(ItVoices, SurroundIsAStartFlagNotAPan) {
  ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1},
                                     {.row = 0, .channel = 1, .note = 60, .instrument = 1}});
  // A channel pan of 100 is outside 0..64 and selects surround: voice 0 gets the flag and the
  // middle panning 128, while channel 1 with its default pan gets no flag.
  plan.channelPan[0] = 100;
  ItSong song(plan);
  song.Run(1);
  EXPECT_EQ(song.driver.voices[0].flags, static_cast<unsigned>(SF_SIGNED | SF_SURROUND));
  EXPECT_EQ(song.driver.voices[1].flags, static_cast<unsigned>(SF_SIGNED));
  EXPECT_EQ(song.driver.voices[0].panning, 128);
}

// With all factors at their maximum the level is 255, and halving any one of the five gives 127.5,
// cut to 127. The last row shows that fractions are dropped along the way: 100/128 x 50/64 x
// 90/128 x 40/64 x 30/64 x 255 is about 32.06, but the voice's integer steps end at 31.
TEST(ItVoices, VolumeLevels) {
  const struct {
    int global, sampleGlobal, instrumentGlobal, channelVolume, noteVolume, level;
  } cases[] = {
      {128, 64, 128, 64, 64, 255}, {128, 64, 128, 64, 32, 127}, {64, 64, 128, 64, 64, 127},
      {128, 32, 128, 64, 64, 127}, {128, 64, 64, 64, 64, 127},  {128, 64, 128, 32, 64, 127},
      {128, 64, 128, 64, 0, 0},    {100, 50, 90, 40, 30, 31},
  };
  for (const auto& c : cases) {
    ItSongPlan plan = ItSongWithCells(
        {{.row = 0, .channel = 0, .note = 60, .instrument = 1, .volume = c.noteVolume}});
    plan.globalVolume = c.global;
    plan.samples[0].globalVolume = c.sampleGlobal;
    plan.instruments[0].globalVolume = c.instrumentGlobal;
    plan.channelVolume[0] = static_cast<uint8_t>(c.channelVolume);
    ItSong song(plan);
    song.Run(1);
    EXPECT_EQ(song.driver.voices[0].volume, c.level)
        << c.global << " " << c.sampleGlobal << " " << c.instrumentGlobal << " " << c.channelVolume
        << " " << c.noteVolume;
  }
}

// Pans are scaled by 4 and held at 255: 63 gives 252, and 64 gives 255 rather than 256, which
// would not fit a byte.
TEST(ItVoices, PanningAndLowFrequencies) {
  const struct {
    int pan, panning;
  } cases[] = {{0, 0}, {32, 128}, {64, 255}, {63, 252}};
  for (const auto& c : cases) {
    ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1}});
    plan.channelPan[0] = static_cast<uint8_t>(c.pan);
    ItSong song(plan);
    song.Run(1);
    EXPECT_EQ(song.driver.voices[0].panning, c.panning) << c.pan;
  }
  ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 0, .instrument = 1}});
  // Note 0 lies five octaves below note 60, so 100 Hz becomes 100 / 32 = 3 Hz; the driver is given
  // 50 instead.
  plan.samples[0].c5Speed = 100;  // note 0: 3 Hz
  ItSong song(plan);
  song.Run(1);
  EXPECT_EQ(song.driver.voices[0].frequency, 50u);
}

// The order of the driver calls is checked by position, so one call more, less or moved shifts the
// entries after it. The stop comes before the start, and the tempo is sent last, after all 64
// voices.
TEST(ItVoices, EveryVoiceIsUpdatedInOrderEachTick) {
  ItSong song(ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1}}));
  const Lines log = song.Run(1);
  // Voice 0 has a sample: volume, panning, filter, frequency and key; the
  // others only volume, panning and filter, voices 32..63 on handle -1.
  ASSERT_EQ(log.size(), 2u + 5u + 63u * 3u + 1u);
  EXPECT_EQ(log[0], "StopVoice 0");
  EXPECT_EQ(log[1], "StartVoice 0 0 0 100 0 0 0 0 2");
  EXPECT_EQ((Lines(log.begin() + 2, log.begin() + 7)),
            (Lines{"SetVoiceVolume 0 255", "SetVoicePanning 0 128", "SetVoiceFilter 0 127 0",
                   "SetVoiceFrequency 0 8363", "KeyOnVoice 0"}));
  EXPECT_EQ(log[7], "SetVoiceVolume 1 0");
  // Voices 1..31 fill 31 x 3 lines from index 7, so index 100 is the first line of voice 32, the
  // first without a driver voice.
  EXPECT_EQ(log[7 + 31 * 3], "SetVoiceVolume -1 0");
  EXPECT_EQ(log.back(), "SetTempo 125");
}

}  // namespace
