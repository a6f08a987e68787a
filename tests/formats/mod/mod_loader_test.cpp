/*
 * Builds module images in memory, loads them and checks what reaches the song's tables and the
 * recording driver: channel counts, cells, sample headers and bodies, names and orders. A load
 * error prints its message and ends the process with code 255, so bad files are run as death
 * tests. One helper loads them through the harness and another calls the constructor directly,
 * because the two routes reach different checks. Most good files are loaded without starting the
 * song, as only the loaded data matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "formats/mod/mod_format.h"
#include "formats/mod/mod_module.h"
#include "formats/mod/mod_tables.h"
#include "input/fatal.h"
#include "input/qinput_memory.h"
#include "mixer/flags.h"
#include "tests/formats/mod/mod_harness.h"

namespace {

// Death tests read standard error; load messages go to the message stream.
void LoadToStderr(const std::vector<uint8_t>& bytes) {
  // Runs inside the death test's child process, so the parent's message stream stays as it was.
  SetMessageStream(stderr);
  ModSong song(bytes, false);
}

// The driver and the stream are declared before the song because it holds on to pointers given to
// it and must be destroyed first.
void ConstructToStderr(const std::vector<uint8_t>& bytes) {
  SetMessageStream(stderr);
  RecordingDriver driver;
  QINPUT_MEMORY stream(bytes.data(), bytes.size());
  QMODULE_MOD song(&driver, &stream);
}

// Opens its own stream, so what Probe reads does not shift the position for a later load.
int ProbeBytes(const std::vector<uint8_t>& bytes) {
  QINPUT_MEMORY stream(bytes.data(), bytes.size());
  return MODFormat.Probe(&stream);
}

TEST(ModLoader, EverySignatureLoadsWithItsChannelCount) {
  const struct {
    const char* signature;
    int channels;
  } cases[] = {{"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"4CHN", 4}, {"6CHN", 6}, {"8CHN", 8},
               {"12CH", 12}, {"CD81", 8}, {"OKTA", 8}, {"16CN", 16}, {"32CH", 32}, {"32CN", 32}};
  for (const auto& c : cases) {
    ModBuilder builder(c.channels, c.signature);
    // Uses the very last cell of the pattern: with a wrong channel count, the index 63 * channels
    // + channels - 1 (255 for 4 channels, 2047 for 32) would find other data.
    builder.Sample(1, LoopedSample()).Cell(0, 63, c.channels - 1, 1, 25, 0xC, 0x21);
    const std::vector<uint8_t> bytes = builder.Build();
    EXPECT_TRUE(ProbeBytes(bytes)) << c.signature;
    ModSong song(bytes, false);
    EXPECT_EQ(song->GetNumChannels(), c.channels) << c.signature;
    EXPECT_STREQ(song->GetFormatName(), "Protracker");
    const MOD_CELL& last = song->patterns[0][63 * c.channels + c.channels - 1];
    EXPECT_EQ(last.sample, 1);
    EXPECT_EQ(last.note, 25);
    EXPECT_EQ(last.effect, 0xC);
    EXPECT_EQ(last.info, 0x21);
  }
}

TEST(ModLoader, FilesWithoutAKnownSignatureAreRefused) {
  // A 15-sample file has pattern data where the signature would be.
  std::vector<uint8_t> bytes = ModBuilder(4, "FLT8").Build();
  EXPECT_FALSE(ProbeBytes(bytes));
  EXPECT_EXIT(LoadToStderr(bytes),
      testing::ExitedWithCode(255), "Error: Not a MOD file\n");
  // Too short to hold a signature at all.
  bytes.resize(1082);
  // The four signature bytes begin at offset 1080, so 1082 bytes hold only half of them.
  EXPECT_FALSE(ProbeBytes(bytes));
}

// Create checks the signature first, so the constructor's own checks are
// reached only by constructing directly.
TEST(ModLoader, ConstructorChecksHeaderAndSignature) {
  std::vector<uint8_t> bytes = ModBuilder().Build();
  // This cut keeps the signature but no pattern data, and the constructor's length check still
  // turns it down.
  bytes.resize(1084);
  EXPECT_EXIT(ConstructToStderr(bytes),
      testing::ExitedWithCode(255), "Error: Header too short\n");
  // Full length again, so that the length check passes and the signature check is the one that
  // fails.
  bytes = ModBuilder(4, "XXXX").Build();
  EXPECT_EXIT(ConstructToStderr(bytes),
      testing::ExitedWithCode(255), "Error: Unknown type of module\n");
}

TEST(ModLoader, TruncatedPatternsAndBodiesEndWithTheirMessages) {
  ModBuilder builder;
  builder.Sample(1, LoopedSample());
  const std::vector<uint8_t> full = builder.Build();
  // One byte short of the sample bodies, so the last pattern is incomplete.
  std::vector<uint8_t> cut(full.begin(), full.begin() + builder.SampleBodyOffset() - 1);
  EXPECT_EXIT(LoadToStderr(cut),
      testing::ExitedWithCode(255), "Error: EOF while reading pattern data\n");
  // Leaves 63 of the sample's 64 bytes, with all patterns whole.
  cut.assign(full.begin(), full.begin() + builder.SampleBodyOffset() + 63);
  EXPECT_EXIT(LoadToStderr(cut),
      testing::ExitedWithCode(255), "Error: sample body corrupted\n");
}

TEST(ModLoader, SampleHeadersBecomeDriverSamples) {
  const struct {
    int lengthWords, loopStartWords, loopLengthWords, volume;
    // Length, loop start, loop end and flags, in bytes where the header counts words; flags 2
    // become a when the sample loops. Start 4 and length 2 give 8 and 8 + 4 = 12. Length 20 would
    // end at 48 and is cut to 32. Start 20 is byte 40, past the end, so the loop flag stays off.
    const char* load;  // SampleLoad line
    int keptVolume;
  } cases[] = {
      {16, 0, 0, 64, "SampleLoad 32 0 0 2 -> 0", 64},   // no loop
      {16, 4, 1, 64, "SampleLoad 32 8 10 2 -> 0", 64},  // one word is no loop
      {16, 4, 2, 64, "SampleLoad 32 8 12 a -> 0", 64},  // two words loop
      {16, 4, 20, 64, "SampleLoad 32 8 32 a -> 0", 64},  // loop cut at the end
      {16, 20, 4, 64, "SampleLoad 32 40 32 2 -> 0", 64},  // loop wholly past the end
      {16, 0, 0, 99, "SampleLoad 32 0 0 2 -> 0", 64},   // volume limited to 64
  };
  for (const auto& c : cases) {
    ModSampleHeader header;
    header.lengthWords = c.lengthWords;
    header.loopStartWords = c.loopStartWords;
    header.loopLengthWords = c.loopLengthWords;
    header.volume = c.volume;
    RecordingDriver driver;
    const std::vector<uint8_t> bytes = ModBuilder().Sample(1, header).Build();
    QINPUT_MEMORY input(bytes.data(), bytes.size());
    std::unique_ptr<QMODULE> song(MODFormat.Create(&driver, &input, PlayStyle::kPlayer));
    // Stops the test here if nothing was loaded, since the next line indexes the first entry.
    ASSERT_FALSE(driver.Lines("SampleLoad").empty());
    EXPECT_EQ(driver.Lines("SampleLoad")[0], c.load) << c.load;
    EXPECT_EQ(static_cast<QMODULE_MOD*>(song.get())->samples[0].volume, c.keptVolume);
  }
}

// Handles follow the order of loading, not the sample number: sample 2 has no body and gets -1, so
// sample 3 takes handle 1. The body of sample 3 must be read right after that of sample 1.
TEST(ModLoader, BodiesAreReadInOrderAndEmptySamplesGetNoHandle) {
  ModSampleHeader first;
  first.lengthWords = 2;
  first.body = {1, 2, 3, 4};
  ModSampleHeader third;
  third.lengthWords = 1;
  third.body = {-5, 6};
  ModSong song(ModBuilder().Sample(1, first).Sample(3, third).Build(), false);
  EXPECT_EQ(song->samples[0].handle, 0);
  EXPECT_EQ(song->samples[1].handle, -1);
  EXPECT_EQ(song->samples[2].handle, 1);
  EXPECT_EQ(song.driver.samples[0].bytes, (std::vector<unsigned char>{1, 2, 3, 4}));
  // Signed sample data arrives as raw bytes, so -5 is 0xFB.
  EXPECT_EQ(song.driver.samples[1].bytes, (std::vector<unsigned char>{0xFB, 6}));
  // The driver belongs to the harness and outlives the unloaded song, so its sample slots can
  // still be inspected.
  song.Unload();
  EXPECT_FALSE(song.driver.samples[0].loaded);
  EXPECT_FALSE(song.driver.samples[1].loaded);
}

TEST(ModLoader, NamesOrdersAndPatternCount) {
  ModSampleHeader named;
  // The explicit length keeps the zero byte inside the string; without it the name would end at
  // "kick". The loader is expected to turn that byte into a space.
  named.name = std::string("kick\0drum", 9);
  ModBuilder builder;
  builder.Title(std::string("my\0song", 7)).Sample(2, named).SongLength(2).Order(0, 1).Order(1, 0);
  // The highest pattern number in the order table sets the pattern count, here 3 + 1 = 4, although
  // only two positions are played.
  builder.Order(100, 3);  // beyond the song length, still read
  builder.Cell(3, 0, 0, 2, 13);
  ModSong song(builder.Build(), false);
  EXPECT_STREQ(song->GetSongName(), "my song             ");
  EXPECT_STREQ(song->GetSampleName(1), "kick drum             ");
  EXPECT_EQ(song->GetNumSamples(), 31);
  EXPECT_EQ(song->GetNumPositions(), 2);
  EXPECT_EQ(song->patternCount, 4);
  EXPECT_EQ(song->GetNumPatterns(), 4);
  EXPECT_EQ(song->patterns[3][0].sample, 2);
  EXPECT_EQ(song->patterns[3][0].note, 13);
}

// The order table has 128 entries, so a stored length of 200 must not let playback run past it.
TEST(ModLoader, SongLengthIsLimitedToTheOrderTable) {
  ModSong song(ModBuilder().SongLength(200).Build(), false);
  EXPECT_EQ(song->GetNumPositions(), 128);
}

TEST(ModLoader, CellBitsAndPeriods) {
  ModBuilder builder;
  // The sample number joins bit 4 of b0 with the high nibble of b2: 0x10 + 0xF = 0x1F. The period
  // is the low nibble of b0 followed by b1, 0x358 = 856, and the effect is the low nibble of b2.
  builder.RawCell(0, 0, 0, 0xF3, 0x58, 0xFA, 0x12);  // top bits of b0 ignored
  // A period between two notes goes to the higher one: 855 is just under the 856 of note 13 and
  // becomes 14. An overlong 3000 becomes note 1, and 40 is too short for any note and gives 0.
  builder.PeriodCell(0, 0, 1, 0, 855);
  builder.PeriodCell(0, 0, 2, 17, 3000);
  builder.PeriodCell(0, 0, 3, 0, 40);
  ModSong song(builder.Build(), false);
  const std::vector<MOD_CELL>& row = song->patterns[0];
  EXPECT_EQ(row[0].sample, 0x1F);
  EXPECT_EQ(row[0].note, ModNoteFromPeriod(0x358));
  EXPECT_EQ(row[0].effect, 0xA);
  EXPECT_EQ(row[0].info, 0x12);
  EXPECT_EQ(row[1].note, 14);
  EXPECT_EQ(row[2].sample, 17);
  EXPECT_EQ(row[2].note, 1);
  EXPECT_EQ(row[3].note, 0);
}

}  // namespace
