/*
 * Checks how the bytes of a song file become the module's fields and the driver's samples, and how
 * bad files are turned down. BuildS3m makes an image from a plan and reports where its parts lie,
 * so a test can patch or cut exactly the part it is about. Good images are loaded in the test
 * itself without being started; loads that may fail end the process, so they run in a child whose
 * exit code and stderr are compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "input/fatal.h"
#include "mixer/flags.h"
#include "tests/formats/s3m/s3m_harness.h"

namespace {

// Stores the value low byte first: 0x7FFFFFF0 becomes F0 FF FF 7F.
void PutDword(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Loads in a child process; it exits 0 after a successful load.
void LoadAndExit(const std::vector<uint8_t>& bytes) {
  // The death test matches the child's stderr, so the loader's messages have to go there.
  SetMessageStream(stderr);
  { S3mSong song(bytes, false); }
  // The inner block has ended, so the song is already destroyed: the word also shows that giving
  // its samples back did not end the process.
  std::fprintf(stderr, "loaded\n");
  std::exit(0);
}

// An empty message stands for a load that succeeds. Otherwise the child must end with code 255 and
// print the message, which is matched as a regular expression, so a new message with special
// characters would need escaping.
void ExpectLoadResult(const std::vector<uint8_t>& bytes, const std::string& message) {
  if (message.empty())
    EXPECT_EXIT(LoadAndExit(bytes), ::testing::ExitedWithCode(0), "loaded");
  else
    EXPECT_EXIT(LoadAndExit(bytes), ::testing::ExitedWithCode(255), "Error: " + message + "\n");
}

TEST(S3mProbe, LooksOnlyForScrmAtOffset44) {
  std::vector<uint8_t> bytes = BuildS3m(S3mSongPlan{}).bytes;
  bytes[28] = 0;  // neither the end-of-text byte nor the type is tested
  bytes[29] = 99;
  QINPUT_MEMORY in(bytes.data(), bytes.size());
  EXPECT_TRUE(S3MFormat.Probe(&in));
  bytes[47] = 'N';
  QINPUT_MEMORY wrong(bytes.data(), bytes.size());
  EXPECT_FALSE(S3MFormat.Probe(&wrong));
  // 46 bytes hold just two of the four signature bytes.
  QINPUT_MEMORY cut(bytes.data(), 46);
  EXPECT_FALSE(S3MFormat.Probe(&cut));
}

TEST(S3mLoader, ReadsTheHeaderAndNames) {
  S3mSongPlan plan;
  plan.name = "Name that fills all 28 bytes";
  plan.speed = 3;
  plan.tempo = 150;
  // Markers count as positions and are kept as stored, so these four bytes give 4 positions and
  // orderList[1] stays 254.
  plan.orders = {1, 254, 0, 255};
  plan.patterns.resize(2);
  plan.samples[0].name = "kick";
  S3mSong song(plan, false);
  EXPECT_STREQ(song->GetFormatName(), "Screamtracker III");
  EXPECT_STREQ(song->GetSongName(), "Name that fills all 28 bytes");
  EXPECT_STREQ(song->GetSampleName(0), "kick                        ");
  EXPECT_EQ(song->GetSampleName(1), nullptr);
  EXPECT_EQ(song->GetNumPositions(), 4);
  EXPECT_EQ(song->GetNumPatterns(), 2);
  EXPECT_EQ(song->GetNumSamples(), 1);
  EXPECT_EQ(song->GetNumChannels(), 4);
  EXPECT_EQ(song->initialSpeed, 3);
  EXPECT_EQ(song->initialTempo, 150);
  EXPECT_EQ(song->orderList[1], 254);
  EXPECT_EQ(song->GetRow(), 0);
  EXPECT_EQ(song->GetNumInstruments(), 0);
}

TEST(S3mLoader, FailuresEndWithTheirMessage) {
  const S3mImage image = BuildS3m(S3mSongPlan{});
  // The table of two-byte sample parapointers follows the 96-byte header and the order list.
  const std::size_t sampleParapointer = 96 + 1;  // after one order byte

  std::vector<uint8_t> notS3m = image.bytes;
  notS3m[44] = 'X';
  std::vector<uint8_t> headerCut(image.bytes.begin(), image.bytes.begin() + 90);
  S3mSongPlan tooMany;
  tooMany.orderCountWord = 257;
  std::vector<uint8_t> zeroSample = image.bytes;
  zeroSample[sampleParapointer] = zeroSample[sampleParapointer + 1] = 0;
  // The default sample has 1000 bytes; this keeps 999 of them.
  std::vector<uint8_t> bodyCut(image.bytes.begin(),
                               image.bytes.begin() + image.sampleBodies[0] + 999);
  // A 32-bit length far beyond the file ends the load before any block is
  // asked for.
  std::vector<uint8_t> hugeLength = image.bytes;
  PutDword(hugeLength, image.sampleHeaders[0] + 16, 0x7FFFFFF0);
  S3mSongPlan longPattern;
  // One byte more than the longest pattern the loader accepts, so the check is hit right at its
  // edge.
  longPattern.patterns[0].packed.assign(10561, 0);

  const struct {
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {notS3m, "Not a S3M file"},
      {headerCut, "Header too short"},
      {BuildS3m(tooMany).bytes, "Too many song positions"},
      {zeroSample, "Zero sample paraptr"},
      {bodyCut, "sample body corrupted"},
      {hugeLength, "sample body corrupted"},
      {BuildS3m(longPattern).bytes, "Illegal pattern"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ExpectLoadResult(c.bytes, c.message);
  }
}

TEST(S3mLoader, LimitsThatAreStillAccepted) {
  S3mSongPlan orders;
  orders.orders.assign(256, 0);
  EXPECT_EQ(S3mSong(orders, false)->GetNumPositions(), 256);

  S3mSongPlan longPattern;
  longPattern.patterns[0].packed.assign(10560, 0);
  EXPECT_EQ(S3mSong(longPattern, false)->patterns[0].size, 10560);

  // A body that ends exactly at the end of the file is whole.
  const S3mImage image = BuildS3m(S3mSongPlan{});
  std::vector<uint8_t> exact(image.bytes.begin(),
                             image.bytes.begin() + image.sampleBodies[0] + 1000);
  EXPECT_EQ(S3mSong(exact, false)->samples[0].handle, 0);
}

TEST(S3mLoader, HandsEachBodyToTheDriverWithItsFlags) {
  // The expected line gives length, loop start, loop end and flags, then the handle. Sample format
  // 1 adds 2 to the flags, sixteen bits add 1 and a loop adds 8, so the 16-bit case has 2 + 1 = 3.
  // Length counts samples: 500 of them at 16 bits are 1000 bytes.
  const struct {
    int sampleFormat;
    S3mSamplePlan sample;
    const char* load;
    std::size_t bytes;
  } cases[] = {
      {1, {.length = 1000}, "SampleLoad 1000 0 0 2 -> 0", 1000},
      {2, {.length = 1000}, "SampleLoad 1000 0 0 0 -> 0", 1000},
      {0, {.length = 1000, .loopStart = 100, .loopEnd = 900, .loop = true},
       "SampleLoad 1000 100 900 8 -> 0", 1000},
      // Stereo is ignored: a mono body of the stored length.
      {1, {.length = 500, .stereo = true, .sixteenBit = true}, "SampleLoad 500 0 0 3 -> 0", 1000},
      // Loop points go to the driver as stored.
      {2, {.length = 100, .loopStart = 50, .loopEnd = 5000, .loop = true},
       "SampleLoad 100 50 5000 8 -> 0", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.load);
    S3mSongPlan plan;
    plan.sampleFormat = c.sampleFormat;
    plan.samples = {c.sample};
    const S3mImage image = BuildS3m(plan);
    // Declared before the song, so it is destroyed after it: the song still calls the driver when
    // it gives its samples back, even if the ASSERT below leaves the loop body early.
    RecordingDriver driver;
    QINPUT_MEMORY in(image.bytes.data(), image.bytes.size());
    std::unique_ptr<QMODULE> song(S3MFormat.Create(&driver, &in, PlayStyle::kPlayer));
    // An ASSERT, because the next check reads samples[0], which exists only if a load took place.
    ASSERT_EQ(driver.Lines("SampleLoad"), std::vector<std::string>{c.load});
    const auto body = image.bytes.begin() + static_cast<long>(image.sampleBodies[0]);
    EXPECT_EQ(driver.samples[0].bytes,
              std::vector<uint8_t>(body, body + static_cast<long>(c.bytes)));
    song.reset();
    EXPECT_EQ(driver.Lines("SampleUnload"), std::vector<std::string>{"SampleUnload 0"});
  }
}

// Headers may point at one stored body. An identical header shares the
// first one's slot (given back once); one with its own loop gets its own
// copy, until the copies reach four times the distinct stored bytes.
TEST(S3mLoader, HeadersOnOneBodyShareItOrCopyItWithinABudget) {
  S3mSongPlan plan;
  plan.samples.assign(7, {.length = 100, .loopStart = 0, .loopEnd = 100, .loop = true});
  for (int i = 2; i < 7; i++) plan.samples[i].loopEnd = 90 + i;  // loops of their own
  S3mImage image = BuildS3m(plan);
  for (int i = 1; i < 7; i++) {  // every header onto the first body
    // Bytes 13 to 15 of a sample header say where its body lies, so copying them moves the header
    // onto the first body.
    for (int b = 13; b < 16; b++)
      image.bytes[image.sampleHeaders[i] + b] = image.bytes[image.sampleHeaders[0] + b];
  }
  RecordingDriver driver;
  QINPUT_MEMORY in(image.bytes.data(), image.bytes.size());
  std::unique_ptr<QMODULE> song(S3MFormat.Create(&driver, &in, PlayStyle::kPlayer));
  const QMODULE_S3M& s3m = static_cast<const QMODULE_S3M&>(*song);
  // There are 100 distinct stored bytes, so the copies may take 400. Header 1 equals header 0 and
  // shares handle 0; headers 2, 3 and 4 bring the total to 400; the last two find the budget spent
  // and get no body.
  const int handles[] = {0, 0, 1, 2, 3, -1, -1};
  for (int i = 0; i < 7; i++) EXPECT_EQ(s3m.samples[i].handle, handles[i]) << i;
  EXPECT_EQ(driver.Lines("SampleLoad").size(), 4u);
  song.reset();
  EXPECT_EQ(driver.Lines("SampleUnload"),  // the records go in reverse order
            (std::vector<std::string>{"SampleUnload 3", "SampleUnload 2", "SampleUnload 1",
                                      "SampleUnload 0"}));
}

// A pattern the order list never names cannot play: its length is still
// checked, but its data is not kept.
TEST(S3mLoader, PatternsOutsideTheOrderListKeepNoData) {
  // A size of 64 means the empty pattern, one zero byte for each of 64 rows. Just pattern 1 is
  // named by the orders, so it alone is longer.
  S3mSongPlan plan;
  plan.orders = {1, 254, 255};
  plan.patterns.resize(3);
  for (S3mPatternPlan& pattern : plan.patterns)
    pattern.cells = {{.row = 2, .channel = 1, .volume = 9}};
  S3mSong song(plan, false);
  EXPECT_EQ(song->patterns[0].size, 64);
  EXPECT_GT(song->patterns[1].size, 64);
  EXPECT_EQ(song->patterns[2].size, 64);

  plan.orders = {0};
  // Pattern 2 is not in the order list, yet its length, one byte over the limit, still ends the
  // load.
  plan.patterns[2].packed.assign(10561, 0);
  ExpectLoadResult(BuildS3m(plan).bytes, "Illegal pattern");
}

TEST(S3mLoader, SlotsWithoutScrsKeepTheirFieldsButNoBody) {
  S3mSongPlan plan;
  // Without the signature the length is set to 0 and nothing goes to the driver, so the second
  // slot's sample is the first load and gets handle 0.
  plan.samples = {
      {.name = "adlib", .length = 50, .volume = 40, .c2Speed = 22050, .signature = false},
      {.name = "loud", .length = 10, .volume = 99}};
  S3mSong song(plan, false);
  const S3M_SAMPLE& adlib = song->samples[0];
  EXPECT_EQ(adlib.length, 0u);
  EXPECT_EQ(adlib.handle, -1);
  EXPECT_EQ(adlib.volume, 40);
  EXPECT_EQ(adlib.c2Speed, 22050u);
  EXPECT_STREQ(song->GetSampleName(0), "adlib                       ");
  EXPECT_EQ(song->samples[1].handle, 0);
  EXPECT_EQ(song->samples[1].volume, 64);  // above 64 counts as 64
}

TEST(S3mLoader, HeaderTempoZeroPlaysAt125) {
  S3mSongPlan plan;
  plan.tempo = 0;
  S3mSong song(plan);
  EXPECT_EQ(song.driver.tempo, 125);
  // At tempo 125 a tick lasts 2500 / 125 = 20 ms, so 50 ticks make 1000 ms, which GetPlayTime
  // counts as 10 tenths of a second.
  song.Run(50);
  EXPECT_EQ(song->GetPlayTime(), 10);
}

// Voices are numbered in the order their settings first appear, and a repeated setting reuses its
// voice: 0, 8, 0, 255, 16, 9, 8 gives voices 0, 1, 0, none, none, 2, 1. Settings 0 to 7 pan to 48,
// 8 to 15 to 192, and channels without a voice stay at 128.
TEST(S3mLoader, ChannelSettingsGiveVoicesAndPanning) {
  const struct {
    std::vector<uint8_t> settings;  // channels 0.., the rest disabled
    std::vector<uint8_t> panning;   // empty: no panning table
    std::vector<int> map;
    std::vector<int> pans;
    int voices;
  } cases[] = {
      {{0, 8, 0, 255, 16, 9, 8},
       {},
       {0, 1, 0, 255, 255, 2, 1},
       {48, 192, 48, 128, 128, 192, 192},
       3},
      {{255, 16, 128}, {}, {255, 255, 255}, {128, 128, 128}, 0},
      {{0, 8, 1, 9}, {0x2F, 0x20, 0x0F, 0x25}, {0, 1, 2, 3}, {240, 0, 48, 80}, 4},
  };
  for (const auto& c : cases) {
    S3mSongPlan plan;
    plan.channelSettings.fill(255);
    std::copy(c.settings.begin(), c.settings.end(), plan.channelSettings.begin());
    if (!c.panning.empty()) {
      // A table entry counts only with bit 0x20 set; then the pan is 16 x its low nibble, so 0x2F
      // gives 240. 0x0F lacks the bit, and the channel keeps its 48.
      plan.panning.assign(32, 0);
      std::copy(c.panning.begin(), c.panning.end(), plan.panning.begin());
    }
    S3mSong song(plan, false);
    EXPECT_EQ(song->voiceCount, c.voices);
    for (std::size_t i = 0; i < c.map.size(); i++) {
      EXPECT_EQ(song->channelMap[i], c.map[i]) << "channel " << i;
      EXPECT_EQ(song->channelPanning[i], c.pans[i]) << "channel " << i;
    }
  }
}

TEST(S3mLoader, AtMostSixteenVoices) {
  S3mSongPlan plan;
  // 32 channels on 16 different settings: the second half shares the voices of the first, so
  // channel 31 gets voice 15.
  for (int c = 0; c < 32; c++) plan.channelSettings[c] = static_cast<uint8_t>(c % 16);
  S3mSong song(plan, false);
  EXPECT_EQ(song->GetNumChannels(), 16);
  EXPECT_EQ(song->channelMap[31], 15);
}

TEST(S3mLoader, MissingOrEmptyPatternsAreSixtyFourEmptyRows) {
  S3mSongPlan plan;
  plan.patterns.resize(2);
  plan.patterns[0].absent = true;
  // These bytes would be a note on channel 0 if they were read; the length word 0 makes the loader
  // use an empty pattern instead.
  plan.patterns[1].packed = {0x20, 0x40, 1, 0};  // stored length word 0 below
  plan.patterns[1].lengthWord = 0;
  S3mSong song(plan, false);
  for (int p = 0; p < 3; p++) {  // the two stored ones and the extra empty one
    EXPECT_EQ(song->patterns[p].size, 64);
    for (int r = 0; r < 64; r++) EXPECT_EQ(song->patterns[p].rowIndex[r], r);
  }
}

// 0x21 announces note and instrument for channel 1, so row 0 takes four bytes with its end mark
// and row 1 is the lone 0 at offset 4. Row 2 starts at 5 with 0xA1, which needs four more bytes
// where one is left. Rows that are not there point to the end of the data, so unpacking them reads
// nothing.
TEST(S3mPatternData, RowIndexStaysWithinShortData) {
  // Three rows, the last one cut inside an entry (note and command need 4).
  const uint8_t data[] = {0x21, 0x40, 1, 0, 0, 0xA1, 0x40};
  uint16_t rows[64];
  S3mBuildRowIndex(data, sizeof data, rows);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 4);
  EXPECT_EQ(rows[2], 5);
  for (int r = 3; r < 64; r++) EXPECT_EQ(rows[r], sizeof data) << r;

  S3M_CELL cells[32];
  S3mUnpackRow(data, sizeof data, rows[0], cells);
  EXPECT_EQ(cells[1].note, 0x40);
  EXPECT_EQ(cells[1].instrument, 1);
  S3M_CELL cut[32];
  S3mUnpackRow(data, sizeof data, rows[2], cut);
  EXPECT_EQ(cut[1].note, 255);  // the entry cut short is dropped
  EXPECT_EQ(cut[1].command, 255);
}

TEST(S3mLoader, PatternLengthPastTheEndOfTheFileStillLoads) {
  S3mSongPlan plan = SongWithCells({{.row = 1, .channel = 0, .note = kC4, .instrument = 1}});
  plan.samples.clear();
  plan.patterns[0].lengthWord = 4000;  // the file ends first: only what it holds is kept
  const S3mImage image = BuildS3m(plan);
  S3mSong song(image.bytes);
  // The 2 is the length word in front of the packed data, which is not part of the size.
  EXPECT_EQ(song->patterns[0].size, image.bytes.size() - image.patterns[0] - 2);
  // Eight ticks at speed 4 reach row 1, where the note is.
  song.Run(8);
  EXPECT_EQ(song->channels[0].note, 0);  // instrument 1 does not exist: no sample, no note
}

// Every cut of a valid file either loads or ends with the message the
// missing part calls for.
TEST(S3mLoader, CutFilesFailCleanly) {
  S3mSongPlan plan = SongWithCells(
      {{.row = 0, .channel = 0, .note = kC4, .instrument = 1, .command = 'A', .info = 3},
       {.row = 5, .channel = 1, .note = kD4, .instrument = 2, .volume = 30}});
  plan.samples = {{.length = 40}, {.length = 24, .sixteenBit = true}};
  plan.patterns.resize(2);
  plan.patterns[1].cells = {{.row = 63, .channel = 2, .command = 'D', .info = 0x0F}};
  plan.panning.assign(32, 0x27);
  const S3mImage image = BuildS3m(plan);
  const std::size_t parapointers = 96 + plan.orders.size();
  // The second sample has 24 samples of 16 bits, hence 48 bytes.
  const std::size_t bodyBytes[] = {40, 48};

  for (std::size_t n = 0; n <= image.bytes.size(); n++) {
    std::string expected;
    if (n <= 48) expected = "Not a S3M file";
    else if (n <= 96) expected = "Header too short";
    // Samples are loaded in order, so the first one that fails decides the message and ends the
    // loop. A parapointer wholly past the cut reads as zero. A cut inside a sample's 80-byte
    // header brings no message; once the header is whole, a body that runs past the cut does.
    for (std::size_t i = 0; expected.empty() && i < 2; i++) {
      if (n <= parapointers + 2 * i) expected = "Zero sample paraptr";
      else if (n >= image.sampleHeaders[i] + 80 && image.sampleBodies[i] + bodyBytes[i] > n)
        expected = "sample body corrupted";
    }
    SCOPED_TRACE("cut at " + std::to_string(n));
    std::vector<uint8_t> cut(image.bytes.begin(), image.bytes.begin() + static_cast<long>(n));
    if (cut.empty()) cut.push_back(0);  // a memory stream needs a block
    ExpectLoadResult(cut, expected);
  }
}

}  // namespace
