/*
 * Checks the replayer as the song runs: the calls the driver receives, how notes become periods
 * and volumes, how channels share voices, and how the song moves through rows and orders. Tests on
 * sound go through the harness's Run, which also compares the driver's frequency and volume with
 * the channel's output. Tests on the order of driver calls or on the clock call Start and Tick
 * themselves and read the log.
 */
#include <gtest/gtest.h>

#include "tests/formats/s3m/s3m_harness.h"

namespace {

using Lines = std::vector<std::string>;

TEST(S3mReplay, StartClaimsVoicesAndTheFirstTickPlaysRowZero) {
  S3mSongPlan plan = SongWithCells({{.row = 0, .channel = 1, .note = kC4, .instrument = 1}}, 255);
  S3mSong song(plan, false);
  song->Start();
  EXPECT_EQ(song.driver.TakeLog(),
            (Lines{"AllocateVoice -> 0", "AllocateVoice -> 1", "AllocateVoice -> 2",
                   "AllocateVoice -> 3", "SetTempo 125"}));
  song->Tick();
  const Lines log = song.driver.TakeLog();
  EXPECT_EQ(log[2], "StartVoice 1 0 0 1000 0 0 0 0 400");
  // 64 x 64 x 255 >> 12 is 255, the driver's full volume.
  EXPECT_EQ(log[3], "SetVoiceVolume 1 255");
  EXPECT_EQ(log[4], "SetVoicePanning 1 192");
  // 14317056 / 1712 = 8362.8, cut to a whole number, so C-4 comes out one below the sample's 8363.
  EXPECT_EQ(log[5], "SetVoiceFrequency 1 8362");
  EXPECT_EQ(log.back(), "SetTempo 125");
  EXPECT_EQ(song->GetPosition(), 0);
  song->Stop();
  EXPECT_EQ(song.driver.Lines("ReleaseVoice").size(), 4u);
  EXPECT_EQ(song->GetPosition(), 0);
}

// The period halves with each octave up and shrinks as the C2 speed grows: B-2 is 907 x 4 = 3628,
// and 3628 x 8363 / 22050 = 1376. For C-0 at 1000 the quotient is 27392 x 8363 / 1000 = 229079;
// less 3 x 65536 that leaves 32471, and the frequency follows from this shortened value.
TEST(S3mReplay, NotePeriodsFollowOctaveAndC2Speed) {
  const struct {
    int note;
    uint32_t c2Speed;
    int period;
    unsigned frequency;
  } cases[] = {
      {S3mNote(4, 0), 8363, 1712, 8362},   {S3mNote(5, 0), 8363, 856, 16725},
      {S3mNote(4, 9), 8363, 1016, 14091},  {S3mNote(4, 0), 16726, 856, 16725},
      {S3mNote(2, 11), 22050, 1376, 10404}, {S3mNote(7, 0), 8363, 214, 66902},
      {S3mNote(0, 0), 1000, 32471, 440},  // the quotient kept to 16 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    S3mSongPlan plan = SongWithCells({{.row = 0, .channel = 0, .note = c.note, .instrument = 1}});
    plan.samples[0].c2Speed = c.c2Speed;
    S3mSong song(plan);
    EXPECT_EQ(song.Periods(1), std::vector<int>{c.period});
    EXPECT_EQ(song.driver.voices[0].frequency, c.frequency);
  }
}

// The product is cut, not rounded: 48 x 32 x 255 >> 12 is 95.6, so 95. V stands on channel 1,
// after the note's channel, and still counts on the same tick, which is why one tick is enough.
TEST(S3mReplay, VolumeScalesWithGlobalVolume) {
  const struct {
    int volume;
    int globalVolume;
    int driverVolume;
  } cases[] = {{64, 64, 255}, {48, 32, 95}, {1, 64, 3}, {64, 0, 0}, {0, 64, 0}};
  for (const auto& c : cases) {
    S3mSong song(
        SongWithCells({{.row = 0, .channel = 0, .note = kC4, .instrument = 1, .volume = c.volume},
                       {.row = 0, .channel = 1, .command = 'V', .info = c.globalVolume}}));
    song.Run(1);
    EXPECT_EQ(song.driver.voices[0].volume, c.driverVolume) << c.volume << " " << c.globalVolume;
  }
}

TEST(S3mReplay, ChannelsWithTheSameSettingShareAVoiceAndTheLaterWins) {
  S3mSongPlan plan = SongWithCells({{.row = 0, .channel = 0, .note = kC4, .instrument = 1},
                                    {.row = 0, .channel = 5, .note = kD4, .instrument = 1},
                                    {.row = 1, .channel = 0, .volume = 10}});
  plan.channelSettings[5] = 0;  // left 1, as channel 0
  plan.panning.assign(32, 0);
  plan.panning[0] = 0x22;
  plan.panning[5] = 0x2A;
  S3mSong song(plan);
  EXPECT_EQ(song->GetNumChannels(), 4);
  // Channel 5's 0x2A gives 10 x 16 = 160; channel 0's 0x22 would have given 32.
  EXPECT_EQ(song->channels[0].pan, 160);  // the last channel's pan wins
  EXPECT_EQ(song.Periods(1), std::vector<int>{1524});
  // Row 1: channel 5 has no entry, so channel 0's volume reaches the voice.
  EXPECT_EQ(song.Volumes(4).back(), 10);
}

TEST(S3mReplay, TheOrderListSkipsMarkersAndEndsAt255) {
  S3mSongPlan plan;
  plan.speed = 1;
  plan.orders = {254, 1, 254, 0, 255, 1};
  plan.patterns.resize(2);
  plan.patterns[0].cells = {{.row = 0, .channel = 0, .note = kC4, .instrument = 1}};
  plan.patterns[1].cells = {{.row = 0, .channel = 0, .note = kD4, .instrument = 1}};
  S3mSong song(plan);
  // Position 0 plays its marker as the empty pattern; then 1, skip 2, 3.
  std::vector<int> positions;
  // At speed 1 a pattern lasts 64 ticks, so the position is noted on the first row of each of the
  // three patterns played.
  for (int i = 0; i < 3 * 64; i++) {
    song->Tick();
    if (i % 64 == 0) positions.push_back(song->GetPosition());
  }
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(song->channels[0].basePeriod, 1712);
  song->Tick();  // 255 with the loop flag set: back to position 0, unchanged
  EXPECT_EQ(song->GetPosition(), 0);
  EXPECT_FALSE(song->IsFinished());

  S3mSong once(plan);
  once->SetLoop(0);
  // The tick after the third pattern is the one that meets the 255 and, with looping off, finishes
  // the song.
  once.Run(3 * 64 + 1);
  EXPECT_TRUE(once->IsFinished());
  // The log is cleared so that the check below sees the next tick alone: a finished song sends the
  // driver nothing, not even its tempo.
  once.driver.ClearLog();
  once->Tick();
  EXPECT_TRUE(once.driver.log.empty());
}

// Three ticks at speed 2 cover row 0 and the first tick of the row that follows, so position and
// row show where the command led. A jump to the current position counts as a jump back and
// finishes the song unless it loops. C's info is a plain number, 0x10 being row 16, and a row past
// 63 becomes row 0.
TEST(S3mReplay, JumpsAndBreaks) {
  const struct {
    const char* label;
    S3mCell cell;
    int loop;
    int position;  // after the row, -1 = finished
    int row;
  } cases[] = {
      {"jump ahead", {.row = 0, .channel = 0, .command = 'B', .info = 2}, 0, 2, 0},
      {"jump back looping", {.row = 0, .channel = 0, .command = 'B', .info = 0}, 1, 0, 0},
      {"jump back finishes", {.row = 0, .channel = 0, .command = 'B', .info = 0}, 0, -1, 0},
      {"break to row 16", {.row = 0, .channel = 0, .command = 'C', .info = 0x10}, 0, 1, 16},
      {"break past 63", {.row = 0, .channel = 0, .command = 'C', .info = 80}, 0, 1, 0},
      {"jump to 255 is none", {.row = 0, .channel = 0, .command = 'B', .info = 255}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    S3mSongPlan plan = SongWithCells({c.cell}, 2);
    plan.orders = {0, 0, 0};
    S3mSong song(plan);
    song->SetLoop(c.loop);
    song.Run(3);
    if (c.position < 0) {
      EXPECT_TRUE(song->IsFinished());
      continue;
    }
    EXPECT_EQ(song->GetPosition(), c.position);
    EXPECT_EQ(song->row, c.row);
  }
}

TEST(S3mReplay, NoteWithToneportamentoKeepsTheSampleRunning) {
  S3mSong song(
      SongWithCells({{.row = 0, .channel = 0, .note = kC4, .instrument = 1, .volume = 20},
                     {.row = 1, .channel = 0, .note = kD4, .instrument = 1, .command = 'G'}},
                    1));
  const std::vector<ChannelTick> run = song.Run(2);
  EXPECT_TRUE(run[0].started());
  EXPECT_FALSE(run[1].started());
  // A row has just tick 0 at speed 1, and G does not slide there.
  EXPECT_EQ(run[1].period, 1712);  // only the target moved
  EXPECT_EQ(song->channels[0].targetPeriod, 1524);
  EXPECT_EQ(run[1].volume, 64);  // the instrument still resets the volume
}

// Period 0 means the note was refused before a period was worked out. In the two cases with 1712
// the note was taken, but the voice had nothing to play: no body, or an offset of 4 x 256 = 1024
// in a sample of 1000.
TEST(S3mReplay, NotesThatCannotSoundStartNothing) {
  const struct {
    const char* label;
    std::vector<S3mCell> cells;
    std::vector<S3mSamplePlan> samples;
    int period;
  } cases[] = {
      {"no instrument yet", {{.row = 0, .channel = 0, .note = kC4}}, {{}}, 0},
      {"instrument above the count",
       {{.row = 0, .channel = 0, .note = kC4, .instrument = 2}},
       {{}},
       0},
      {"no body",
       {{.row = 0, .channel = 0, .note = kC4, .instrument = 1}},
       {{.signature = false}},
       1712},
      {"C2 speed 0", {{.row = 0, .channel = 0, .note = kC4, .instrument = 1}}, {{.c2Speed = 0}}, 0},
      {"semitone 12", {{.row = 0, .channel = 0, .note = 0x4C, .instrument = 1}}, {{}}, 0},
      {"offset past the end",
       {{.row = 0, .channel = 0, .note = kC4, .instrument = 1, .command = 'O', .info = 4}},
       {{}},
       1712},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    S3mSongPlan plan = SongWithCells(c.cells);
    plan.samples = c.samples;
    S3mSong song(plan);
    const std::vector<ChannelTick> run = song.Run(4);
    for (const ChannelTick& t : run) EXPECT_FALSE(t.started());
    EXPECT_EQ(run[0].period, c.period);
  }
}

TEST(S3mReplay, NoteOffStopsTheVoice) {
  S3mSong song(SongWithCells({{.row = 0, .channel = 0, .note = kC4, .instrument = 1},
                              {.row = 1, .channel = 0, .note = 254}}, 1));
  const std::vector<ChannelTick> run = song.Run(2);
  EXPECT_TRUE(run[0].started());
  // The voice stops on the very tick that reads note 254.
  EXPECT_TRUE(run[1].stopped());
}

// Channel 9 has no voice, so neither its A01 nor its D-4 may have an effect: the speed stays 2 and
// the period stays 1712.
TEST(S3mReplay, UnknownCommandsAndDisabledChannelsDoNothing) {
  S3mSong song(SongWithCells(
      {{.row = 0, .channel = 0, .note = kC4, .instrument = 1, .command = 30, .info = 0x44},
       {.row = 0, .channel = 9, .command = 'A', .info = 1},
       {.row = 1, .channel = 9, .note = kD4, .instrument = 1}},
      2));
  EXPECT_EQ(song.Periods(4), (std::vector<int>{1712, 1712, 1712, 1712}));
  EXPECT_EQ(song->speed, 2);
}

TEST(S3mReplay, WithoutVoicesTheClockStillRuns) {
  S3mSongPlan plan;
  plan.channelSettings.fill(255);
  S3mSong song(plan, false);
  song->Start();
  EXPECT_TRUE(song.driver.Lines("AllocateVoice").empty());
  song.driver.ClearLog();
  song->Tick();
  // With no voice to serve, the tick still sends the tempo, so the driver's clock goes on.
  EXPECT_EQ(song.driver.TakeLog(), Lines{"SetTempo 125"});
}

TEST(S3mReplay, PlayTimeGrowsByTheTickLength) {
  S3mSong song(SongWithCells({{.row = 1, .channel = 0, .command = 'T', .info = 32}}, 1));
  song.Run(1);
  EXPECT_EQ(song->playTime, 20);
  song.Run(1);  // tempo 32 from this tick on
  // At tempo 32 a tick lasts 2500 / 32 = 78 ms in whole numbers, and 20 + 78 = 98. T acts before
  // the tick's length is added.
  EXPECT_EQ(song->playTime, 98);
  song->SetPlayTime(7);
  EXPECT_EQ(song->GetPlayTime(), 7);
}

}  // namespace
