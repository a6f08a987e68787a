// The song operations every engine shares, run on each format of the
// registry with a song of three empty positions at speed 6 and tempo 125.
// Where a tracker answers differently, the case says so in its row.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/registry.h"
#include "input/qinput_memory.h"
#include "module/qmodule.h"
#include "tests/support/it_builder.h"
#include "tests/support/mod_builder.h"
#include "tests/support/recording_driver.h"
#include "tests/support/s3m_builder.h"
#include "tests/support/xm_builder.h"

namespace {

struct FormatCase {
  const char* name;  // as the registry calls it
  std::vector<uint8_t> (*build)(int tempo);
  size_t voices;            // driver voices the song claims
  bool prevStopsAtStart;  // PrevPosition at position 0 still stops the voices
  bool reportsRow;        // GetRow is the format's own (MOD and S3M keep 0)
};

// A MOD has no stored tempo: an F command on the first row sets it.
std::vector<uint8_t> ThreePositionMod(int tempo) {
  ModBuilder mod;
  mod.SongLength(3).Order(0, 0).Order(1, 1).Order(2, 2).Cell(2, 0, 0, 0, 0);
  if (tempo != 125) mod.Cell(0, 0, 0, 0, 0, 0xF, tempo);
  return mod.Build();
}

std::vector<uint8_t> ThreePositionS3m(int tempo) {
  S3mSongPlan plan;
  plan.tempo = tempo;
  plan.orders = {0, 1, 2};
  plan.patterns.resize(3);
  return BuildS3m(plan).bytes;
}

std::vector<uint8_t> ThreePositionXm(int tempo) {
  XmSongPlan plan;
  plan.bpm = tempo;
  plan.orders = {0, 1, 2};
  plan.patterns.resize(3);
  return BuildXm(plan).bytes;
}

std::vector<uint8_t> ThreePositionIt(int tempo) {
  ItSongPlan plan;
  plan.tempo = tempo;
  plan.orders = {0, 1, 2, 255};
  plan.patterns.resize(3);
  return BuildIt(plan).bytes;
}

// IT claims its 64 virtual voices, and its PrevPosition stops them even at
// the first position.
const FormatCase kFormats[] = {
    {"IT", ThreePositionIt, 64, true, true},
    {"XM", ThreePositionXm, 4, false, true},
    {"S3M", ThreePositionS3m, 4, false, false},
    {"MOD", ThreePositionMod, 4, false, false},
};

class SongOperations : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override { Load(125); }

  void Load(int tempo) {
    song.reset();
    bytes_ = GetParam().build(tempo);
    QINPUT_MEMORY stream(bytes_.data(), bytes_.size());
    const RegisteredFormat* format = IdentifyFormat(&stream);
    ASSERT_NE(format, nullptr);
    ASSERT_STREQ(format->name, GetParam().name);
    song.reset(format->format->Create(&driver, &stream, PlayStyle::kPlayer));
    driver.ClearLog();
  }

  void Ticks(int count) {
    for (int i = 0; i < count; i++) song->Tick();
  }
  PlaybackState Saved() {
    PlaybackState state;
    std::memset(&state, 0, sizeof state);
    EXPECT_EQ(song->SaveState(&state), 6);
    return state;
  }

  RecordingDriver driver;
  std::unique_ptr<QMODULE> song;

 private:
  std::vector<uint8_t> bytes_;
};

TEST_P(SongOperations, StartClaimsTheVoicesOnceAndStopGivesThemBack) {
  const size_t voices = GetParam().voices;
  song->Start();
  EXPECT_EQ(driver.tempo, 125);
  Ticks(20);  // row 3
  EXPECT_EQ(song->GetRow(), GetParam().reportsRow ? 3 : 0);
  song->Start();
  EXPECT_EQ(driver.Lines("AllocateVoice").size(), voices);
  song->Stop();
  song->Stop();
  EXPECT_EQ(driver.Lines("ReleaseVoice").size(), voices);
  EXPECT_EQ(song->GetPosition(), 0);
  driver.ClearLog();
  song->Tick();
  EXPECT_TRUE(driver.log.empty()) << "a stopped song plays nothing";
  song->Start();
  EXPECT_EQ(driver.Lines("AllocateVoice").size(), voices);
  EXPECT_EQ(song->GetPlayTime(), 0);
  Ticks(1);  // from the start again
  EXPECT_EQ(Saved().position, 0);
  EXPECT_EQ(Saved().row, 0);
}

TEST_P(SongOperations, PositionKeysAskForTheNextRowBoundary) {
  song->NextPosition();  // not started: nothing is asked
  song->PrevPosition();
  EXPECT_TRUE(driver.log.empty());
  song->Start();
  Ticks(1);
  driver.ClearLog();
  song->PrevPosition();
  EXPECT_EQ(driver.Lines("StopVoice").size(), GetParam().prevStopsAtStart ? GetParam().voices : 0);
  Ticks(6);
  EXPECT_EQ(Saved().position, 0) << "nothing before the first position";
  EXPECT_EQ(Saved().row, 1);

  driver.ClearLog();
  song->NextPosition();
  EXPECT_EQ(driver.Lines("StopVoice").size(), GetParam().voices);
  Ticks(5);
  EXPECT_EQ(song->GetPosition(), 0) << "the row plays to its end";
  Ticks(1);
  EXPECT_EQ(song->GetPosition(), 1);
  EXPECT_EQ(Saved().row, 0);
  song->NextPosition();
  Ticks(6);
  EXPECT_EQ(song->GetPosition(), 2);
  EXPECT_EQ(Saved().row, 0);
  song->PrevPosition();
  Ticks(6);
  EXPECT_EQ(song->GetPosition(), 1);
  song->PrevPosition();
  Ticks(6);
  EXPECT_EQ(song->GetPosition(), 0);
}

TEST_P(SongOperations, RestoreStateJumpsAtTheNextRowAndKeepsATempoOfZeroOut) {
  EXPECT_EQ(song->SaveState(nullptr), 6);
  song->RestoreState(nullptr);
  song->Start();
  Ticks(13);
  PlaybackState saved = Saved();
  EXPECT_EQ(saved.position, 0);
  EXPECT_EQ(saved.row, 2);
  EXPECT_EQ(saved.speed, 6);
  EXPECT_EQ(saved.tempo, 125);

  PlaybackState target{1, 7, 3, 100};
  driver.ClearLog();
  song->RestoreState(&target);
  EXPECT_EQ(driver.Lines("StopVoice").size(), GetParam().voices);
  for (int i = 0; i < 6 && song->GetPosition() != 1; i++) song->Tick();
  EXPECT_EQ(song->GetPosition(), 1);
  EXPECT_EQ(Saved().row, 7);
  EXPECT_EQ(Saved().speed, 3);
  EXPECT_EQ(driver.tempo, 100);

  // A tempo of 0 has no tick length: the current one stays; the position
  // and row are taken.
  PlaybackState zero{2, 5, 1, 0};
  song->RestoreState(&zero);
  for (int i = 0; i < 3 && song->GetPosition() != 2; i++) song->Tick();
  EXPECT_EQ(song->GetPosition(), 2);
  EXPECT_EQ(Saved().row, 5);
  EXPECT_EQ(driver.tempo, 100);
  EXPECT_EQ(Saved().tempo, 100);
}

// A tick lasts 125000 / (tempo x 50) ms, truncated, whatever the format.
TEST_P(SongOperations, PlayTimeCountsEveryTicksLength) {
  const struct {
    int tempo, ticks, tenths;
  } cases[] = {{125, 50, 10}, {125, 49, 9}, {32, 1000, 780}, {255, 1000, 90}};
  for (const auto& c : cases) {
    Load(c.tempo);
    song->Start();
    Ticks(c.ticks);
    EXPECT_EQ(song->GetPlayTime(), c.tenths) << "tempo " << c.tempo;
  }
  Load(125);
  song->Start();
  song->SetPlayTime(25);
  EXPECT_EQ(song->GetPlayTime(), 25);
  Ticks(1);
  EXPECT_EQ(song->GetPlayTime(), 25) << "20 ms later";
  Ticks(4);
  EXPECT_EQ(song->GetPlayTime(), 26);
  EXPECT_FALSE(song->IsFinished());
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, SongOperations, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
