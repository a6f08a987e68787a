/*
 * Checks playback over whole rows and songs: the exact driver calls of the start and the first
 * tick, the path through positions and rows under jumps, breaks, loops and delays, and the way
 * sample numbers, finetune, speed and tempo take effect. Sequence cases place effects on the first
 * three channels, while the fourth carries its row number as a volume, so the trace reports the
 * row whose cells were played even if a loop has already moved the position. The other tests run a
 * number of ticks and then read the driver's voice or the song's channel state.
 */
#include <gtest/gtest.h>

#include "tests/formats/mod/mod_harness.h"

namespace {

// The limit keeps the start within the list when a song ended early and its trace is shorter than
// from; the result is then empty.
std::vector<std::string> Slice(const std::vector<std::string>& all, int from) {
  return std::vector<std::string>(all.begin() + std::min<size_t>(from, all.size()), all.end());
}

TEST(ModReplay, StartAndTheFirstTick) {
  ModBuilder builder;
  builder.Sample(1, LoopedSample()).Sample(2, LoopedSample(32));
  builder.Cell(0, 0, 0, 1, 25).Cell(0, 0, 1, 2, 13);
  ModSong song(builder.Build(), false);
  song->Start();
  // TakeLog also empties the log, so the next comparison sees the calls of the first tick alone.
  EXPECT_EQ(song.driver.TakeLog(),
            (std::vector<std::string>{"AllocateVoice -> 0", "AllocateVoice -> 1",
                                      "AllocateVoice -> 2", "AllocateVoice -> 3", "SetTempo 125"}));
  // The whole log is compared, so the order of the calls counts too. Volume 32 becomes 32 * 255 >>
  // 6 = 127. Voices 2 and 3 have no note yet: they get volume and panning but no frequency.
  song->Tick();
  EXPECT_EQ(song.driver.TakeLog(),
            (std::vector<std::string>{
                "StartVoice 0 0 0 64 0 64 0 0 40a", "SetVoiceVolume 0 255", "SetVoicePanning 0 255",
                "SetVoiceFrequency 0 8363",  // 3579546 / 428
                "StartVoice 1 1 0 64 0 64 0 0 40a", "SetVoiceVolume 1 127", "SetVoicePanning 1 0",
                "SetVoiceFrequency 1 4181",  // 3579546 / 856
                "SetVoiceVolume 2 0", "SetVoicePanning 2 0", "SetVoiceVolume 3 0",
                "SetVoicePanning 3 255", "SetTempo 125"}));
  song->Stop();
  EXPECT_EQ(song.driver.Lines("ReleaseVoice").size(), 4u);
}

// Orders may name only patterns 0 to 2, as no others get row markers, and effects must keep off
// channel 3, where the markers would overwrite them.
struct SequenceCase {
  const char* name;
  int songLength;
  std::vector<int> orders;
  struct Effect {
    int pattern, row, channel, effect, info;
  };
  std::vector<Effect> effects;
  int loop;
  int rows;   // rows to trace
  // Skips the uneventful lead-in: 66 rows traced from row 62 leave 0:62, 0:63 and the two rows
  // after the wrap.
  int from;   // first traced row compared
  std::vector<std::string> expected;
};

// D reads its info as two decimal digits, so 0x12 goes to row 12, and 0x70 means 70, beyond row
// 63, and gives row 0. Channels are handled from left to right: a D after a B keeps the B's
// position and sets the row, while a B after a D sets the row back to 0. The digit of E6x counts
// repeats, so E62 plays its stretch 1 + 2 = 3 times, and EE2 likewise plays its row three times.
// Without the loop flag, a jump to the same or an earlier position ends the song.
const SequenceCase kSequences[] = {
    {"song length 0 plays position 0 again and again", 0, {0}, {}, 1, 66, 62,
     {"0:62", "0:63", "0:0", "0:1"}},
    {"the end of the song wraps to the start", 2, {0, 1}, {}, 1, 130, 127,
     {"1:63", "0:0", "0:1"}},
    {"the end of the song finishes without the loop flag", 1, {0}, {}, 0, 66, 63, {"0:63", "end"}},
    {"D is decimal", 2, {0, 1}, {{0, 0, 0, 0xD, 0x12}}, 1, 3, 0, {"0:0", "1:12", "1:13"}},
    {"D past row 63 starts the next position at row 0", 2, {0, 1}, {{0, 0, 0, 0xD, 0x70}}, 1, 3,
     0, {"0:0", "1:0", "1:1"}},
    {"B jumping back finishes without the loop flag", 2, {0, 1}, {{1, 0, 0, 0xB, 0}}, 0, 66, 64,
     {"1:0", "end"}},
    {"B jumping to itself finishes without the loop flag", 1, {0}, {{0, 3, 0, 0xB, 0}}, 0, 6, 3,
     {"0:3", "end"}},
    {"B jumping back loops with the loop flag", 2, {0, 1}, {{1, 0, 0, 0xB, 0}}, 1, 66, 64,
     {"1:0", "0:0"}},
    {"B jumping forward plays on without the loop flag", 3, {0, 1, 2}, {{0, 0, 0, 0xB, 2}}, 0, 2,
     0, {"0:0", "2:0"}},
    {"B past the song length wraps to 0", 2, {0, 1}, {{0, 0, 0, 0xB, 9}}, 1, 2, 0,
     {"0:0", "0:0"}},
    {"a D right of a B adds a row", 2, {0, 1}, {{0, 0, 0, 0xB, 1}, {0, 0, 1, 0xD, 5}}, 1, 2, 0,
     {"0:0", "1:5"}},
    {"a B right of a D cancels the break", 2, {0, 1}, {{0, 0, 0, 0xD, 5}, {0, 0, 1, 0xB, 1}}, 1, 2,
     0, {"0:0", "1:0"}},
    {"E60 on row 0 and E62 play the stretch three times", 1, {0},
     {{0, 0, 0, 0xE, 0x60}, {0, 2, 0, 0xE, 0x62}}, 1, 10, 0,
     {"0:0", "0:1", "0:2", "0:0", "0:1", "0:2", "0:0", "0:1", "0:2", "0:3"}},
    {"E6x without E60 loops back to row 1", 1, {0}, {{0, 2, 0, 0xE, 0x61}}, 1, 6, 0,
     {"0:0", "0:1", "0:2", "0:1", "0:2", "0:3"}},
    {"E60 on a later row", 1, {0}, {{0, 1, 1, 0xE, 0x60}, {0, 3, 2, 0xE, 0x61}}, 1, 8, 0,
     {"0:0", "0:1", "0:2", "0:3", "0:1", "0:2", "0:3", "0:4"}},
    {"EE2 plays its row three times", 1, {0}, {{0, 1, 0, 0xE, 0xE2}}, 1, 5, 0,
     {"0:0", "0:1", "0:1", "0:1", "0:2"}},
};

class ModSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(ModSequence, RowsAndPositions) {
  const SequenceCase& c = GetParam();
  ModBuilder builder;
  builder.Sample(1, LoopedSample()).SongLength(c.songLength);
  for (size_t i = 0; i < c.orders.size(); i++) builder.Order(static_cast<int>(i), c.orders[i]);
  for (const auto& e : c.effects) builder.Cell(e.pattern, e.row, e.channel, 0, 0, e.effect, e.info);
  // Written after the case's effects. Rows 0 to 63 all fit the 0..64 volume range, so no marker is
  // cut off.
  for (int pattern = 0; pattern < 3; pattern++)
    for (int row = 0; row < 64; row++) builder.Cell(pattern, row, 3, 0, 0, 0xC, row);
  // Not started yet, so that the loop flag is set before the first row plays.
  ModSong song(builder.Build(), false);
  song->SetLoop(c.loop);
  song->Start();
  // Channel 3 is the marker channel. Reading the song's own row would be wrong on an E6x row,
  // whose first tick already moves it.
  EXPECT_EQ(Slice(song.RowTrace(6 * c.rows, 6, 3), c.from), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModSequence, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<SequenceCase>& info) {
                           // Replaces punctuation, as test names allow none; the case names must
                           // still differ afterwards.
                           std::string name;
                           for (const char* p = info.param.name; *p; p++)
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(ModReplay, AFinishedSongDoesNothingMore) {
  ModSong song(ModBuilder().Sample(1, LoopedSample()).Build(), false);
  song->SetLoop(0);
  song->Start();
  // The pattern takes 64 * 6 ticks; the extra tick is the one that would begin another row and by
  // which the song has finished.
  for (int i = 0; i < 64 * 6 + 1; i++) song->Tick();
  ASSERT_TRUE(song->IsFinished());
  song.driver.ClearLog();
  song->Tick();
  EXPECT_TRUE(song.driver.log.empty());
}

// EE2 stretches row 1 to three passes of six ticks, 18 in all. The note on channel 0 may start in
// the first pass only, while channel 1 slides down by 1 on five ticks of each pass.
TEST(ModReplay, PatternDelayPlaysTheNotesOnlyOnce) {
  ModBuilder builder;
  builder.Sample(1, LoopedSample()).Cell(0, 1, 0, 1, 25, 0xE, 0xE2).Cell(0, 1, 1, 1, 25, 0xA, 1);
  ModSong song(builder.Build());
  song.Run(6);
  const std::vector<ModTick> first = song.Voice(18, 0);
  int starts = 0;
  for (const ModTick& r : first) starts += r.starts;
  EXPECT_EQ(starts, 1);
  // The volume slide runs on through all three passes: 64 - 15 ticks.
  EXPECT_EQ(song->channels[1].outputVolume, 64 - 15);
}

// The ticks after an E6x read the row before the loop: row 0 here, whose
// volume slide runs again.
TEST(ModReplay, LoopRowCellsPlayOnTheRemainingTicks) {
  ModBuilder builder;
  builder.Sample(1, LoopedSample());
  builder.Cell(0, 0, 1, 1, 25, 0xA, 0x04).Cell(0, 1, 0, 0, 0, 0xE, 0x60);
  builder.Cell(0, 3, 0, 0, 0, 0xE, 0x61);
  ModSong song(builder.Build());
  song.Run(18);
  // Row 0 slid the volume by 4 on five ticks: 64 - 20 = 44. Rows 1 and 2 leave it there.
  EXPECT_EQ(song->channels[1].outputVolume, 44);
  const std::vector<ModTick> row3 = song.Voice(6, 1);
  std::vector<int> volumes;
  for (const ModTick& r : row3) volumes.push_back(r.driverVolume);
  // Tick 0 still plays row 3 itself and holds 44; the five ticks after it take 4 each from row 0's
  // slide and end at 24.
  EXPECT_EQ(volumes, (std::vector<int>{(44 * 255) >> 6, (40 * 255) >> 6, (36 * 255) >> 6,
                                       (32 * 255) >> 6, (28 * 255) >> 6, (24 * 255) >> 6}));
  // Row 0's cell also holds a note, but notes are taken on the first tick of a row, so only its
  // slide is repeated.
  EXPECT_FALSE(row3[1].started());
}

// A loop from row 0 has no row before it: the remaining ticks of the E6x row
// read an empty row, so row 0's volume slide does not run there.
TEST(ModReplay, LoopFromRowZeroReadsAnEmptyRow) {
  ModBuilder builder;
  builder.Sample(1, LoopedSample());
  builder.Cell(0, 0, 0, 1, 25, 0xE, 0x60).Cell(0, 0, 1, 1, 25, 0xA, 0x04);
  builder.Cell(0, 1, 0, 0, 0, 0xE, 0x61);
  ModSong song(builder.Build());
  song.Run(12);
  // All 20 come from row 0's first pass. If the E61 row's later ticks read row 0, the volume would
  // be down to 24.
  EXPECT_EQ(song->channels[1].outputVolume, 44);
  // The next tick plays row 0 again, which confirms that the loop was really taken.
  EXPECT_EQ(song.RowTrace(1), std::vector<std::string>{"0:0"});
}

TEST(ModReplay, SampleNumbersAndNotes) {
  ModSampleHeader empty;  // no body
  // The volume must still reach the channel although the sample has nothing to play.
  empty.volume = 40;
  ModBuilder builder;
  builder.Sample(1, LoopedSample()).Sample(2, LoopedSample(16)).Sample(3, empty);
  builder.Cell(0, 0, 0, 0, 25);   // no sample yet: sample 1
  builder.Cell(0, 1, 0, 2, 0);    // sample only: volume, no restart
  builder.Cell(0, 2, 0, 3, 13);   // empty sample: period, no start
  ModSong song(builder.Build());
  // Ticks 0, 6 and 12 are the first ticks of rows 0, 1 and 2.
  const std::vector<ModTick> trace = song.Voice(18);
  EXPECT_EQ(trace[0].startLines, std::vector<std::string>{"StartVoice 0 0 0 64 0 64 0 0 40a"});
  EXPECT_EQ(trace[0].driverVolume, 0);  // no sample number, so no volume either
  EXPECT_FALSE(trace[6].started());
  EXPECT_EQ(trace[6].driverVolume, (16 * 255) >> 6);
  EXPECT_EQ(trace[6].frequency, 3579546u / 428);
  EXPECT_FALSE(trace[12].started());
  // The voice started in row 0 keeps sounding and moves to the new note's period.
  EXPECT_EQ(trace[12].frequency, 3579546u / 856);
  EXPECT_EQ(trace[12].driverVolume, (40 * 255) >> 6);
}

TEST(ModReplay, NotesUseTheFinetuneOfTheSample) {
  ModSampleHeader tuned = LoopedSample();
  tuned.finetune = 0xF8;  // only the low nibble counts: -8
  ModBuilder builder;
  builder.Sample(1, tuned).Cell(0, 0, 0, 1, 13);
  ModSong song(builder.Build());
  // Eight finetune steps make a semitone, so -8 lowers note 13 from period 856 to 907.
  EXPECT_EQ(song.Voice(1)[0].frequency, 3579546u / 907);
}

// Effect F sets the speed for info below 0x20 and the tempo from 0x20 up, so 0x1F is the highest
// speed and 0x20 the lowest tempo. F00 on the channel to the right must not undo the 31.
TEST(ModReplay, SpeedAndTempo) {
  ModBuilder builder;
  builder.Sample(1, LoopedSample()).Cell(0, 0, 0, 0, 0, 0xF, 0x03).Cell(0, 0, 1, 0, 0, 0xF, 0x20);
  builder.Cell(0, 2, 0, 0, 0, 0xF, 0x1F).Cell(0, 2, 1, 0, 0, 0xF, 0x00);
  ModSong song(builder.Build());
  // Speed 3 holds from row 0 on, so nine ticks make three rows. The 31 set in row 2 only lengthens
  // that row.
  EXPECT_EQ(song.RowTrace(9, 3), (std::vector<std::string>{"0:0", "0:1", "0:2"}));
  EXPECT_EQ(song->speed, 31);
  EXPECT_EQ(song.driver.tempo, 32);
  // A tick lasts 78 ms after rounding down, and 9 * 78 = 702 ms gives 7, counted in tenths of a
  // second.
  EXPECT_EQ(song->GetPlayTime(), 9 * 78 / 100);  // 125000 / (32 * 50) ms a tick
}

}  // namespace
