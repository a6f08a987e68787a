/*
 * Builds XM file images from song plans, changes a size, count or byte in them, and checks what
 * the loader makes of each. Files that may fail are loaded in a child process, because a load
 * error ends the process; the other tests load in their own process and read the song's fields or
 * the samples the driver received. Songs built with a second argument of false are inspected after
 * loading and not ticked, while those built without it are run tick by tick. One test renders
 * audio through the real mixer to compare two forms of the same song.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"
#include "tests/formats/xm/xm_harness.h"
#include "tests/support/child_process.h"

namespace {

// Loads in a child process: a load error ends the process with its message.
void ExpectLoadResult(const std::vector<uint8_t>& bytes, const std::string& message) {
  // The lambda's 0 becomes the child's status when the load returns. The song is built without
  // playing, so the result speaks for loading alone.
  const ChildResult result = RunInChild([&] {
    XmSong song(bytes, false);
    return 0;
  });
  // An empty message stands for a load that must succeed. Otherwise both the status 255 and the
  // complete output are compared, so a different error, or extra text before it, fails the test
  // too.
  if (message.empty()) {
    EXPECT_EQ(result.status, 0) << result.output;
  } else {
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.output, "Error: " + message + "\n");
  }
}

// The vector is taken by value, so the caller's image stays whole and can be cut again at another
// place. A size beyond the end would append zero bytes instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// A default plan comes with a pattern and an instrument. Clearing both leaves a file that ends
// after its header, to which a test can add just the blocks it needs.
XmSongPlan HeaderOnly() {
  XmSongPlan plan;
  plan.patterns.clear();
  plan.instruments.clear();
  return plan;
}

TEST(XmProbe, WantsTheExactSeventeenByteSignature) {
  const std::vector<uint8_t> good = BuildXm(XmSongPlan{}).bytes;
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    int expected;
  } cases[] = {
      {"the signature", good, 1},
      {"letter case counts",
       [&] {
         auto b = good;
         // Index 9 is the M of "Module", so this differs from the signature in case alone.
         b[9] = 'm';
         return b;
       }(),
       0},
      {"the space counts",
       [&] {
         auto b = good;
         // Index 16 is the seventeenth and last signature byte, so a comparison one byte short
         // would accept this image.
         b[16] = '_';
         return b;
       }(),
       0},
      {"16 bytes", Cut(good, 16), 0},
  };
  for (const Case& c : cases) {
    QINPUT_MEMORY in(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(XMFormat.Probe(&in), c.expected) << c.label;
  }
  // The loader has to check the signature itself: the image that the probe turned down also fails
  // when it is loaded directly.
  ExpectLoadResult(cases[1].bytes, "Not a XM file");
}

TEST(XmLoader, EachCutOrBrokenSectionEndsWithItsMessage) {
  const XmImage song = BuildXm(XmSongPlan{});
  const std::size_t instrument = song.instruments[0];
  // 263 is the usual instrument header size, so the first sample's header starts right behind it.
  // The cuts below are measured from these positions and depend on the default sizes of the plan.
  const std::size_t sampleHeader = instrument + 263;
  const std::size_t body = song.sampleBodies[0];

  XmSongPlan volumePoints;
  // The last value overrides the stored point count. Two points are supplied but 13 are declared,
  // one more than the twelve an envelope has room for.
  volumePoints.instruments[0].volumeEnvelope = {{{0, 64}, {4, 0}}, 1, 0, 0, 0, 13};
  XmSongPlan panningPoints;
  panningPoints.instruments[0].panningEnvelope = {{{0, 64}, {4, 0}}, 1, 0, 0, 0, 13};
  XmSongPlan manyPointsOff;
  // The flags are 0 here, so a count of 200 has to be ignored: the count matters only for an
  // envelope that is switched on.
  manyPointsOff.instruments[0].volumeEnvelope = {{{0, 64}, {4, 0}}, 0, 0, 0, 0, 200};
  XmSongPlan anySeparator;
  anySeparator.separator = 0x55;
  // 65533 one-byte rows: the row after 65530 bytes starts too far in.
  XmSongPlan tooBig = HeaderOnly();
  // With one channel and one byte per empty cell, row n starts at byte n. That makes the row
  // number and the offset under test the same number.
  tooBig.channels = 1;
  tooBig.patterns = {XmPatternPlan{.rows = 65533, .packed = std::vector<uint8_t>(65533, 0x80)}};
  XmSongPlan bigEnough = tooBig;
  // Of 65531 rows the last is row 65530, which starts exactly at byte 65530, the furthest start
  // this test expects to load.
  bigEnough.patterns[0].rows = 65531;
  bigEnough.patterns[0].packed.resize(65531);

  // The failing cuts are one byte short of what is read: 335 of 336 header bytes, 242 of 243
  // instrument bytes, 39 of 40 sample header bytes and 999 of 1000 sample bytes. An off-by-one in
  // a length check therefore shows up here. The cut inside the pattern data is different: the
  // instruments are gone as well, and the load still has to succeed.
  const struct {
    const char* label;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"whole song", song.bytes, ""},
      {"any separator byte", BuildXm(anySeparator).bytes, ""},
      {"header only", BuildXm(HeaderOnly()).bytes, ""},
      {"header cut", Cut(BuildXm(HeaderOnly()).bytes, 335), "Header too short"},
      {"instrument header cut", Cut(song.bytes, instrument + 242), "instrument header corrupted"},
      {"13 volume points", BuildXm(volumePoints).bytes,
       "too many volenv points - instrument header corrupted?"},
      {"13 panning points", BuildXm(panningPoints).bytes,
       "too many panenv points - instrument header corrupted?"},
      {"200 points, envelope off", BuildXm(manyPointsOff).bytes, ""},
      {"sample header cut", Cut(song.bytes, sampleHeader + 39), "sample header corrupted"},
      {"sample body cut", Cut(song.bytes, body + 999), "sample body corrupted"},
      {"pattern too big", BuildXm(tooBig).bytes, "Pattern too big"},
      {"65530 bytes in", BuildXm(bigEnough).bytes, ""},
      {"pattern data cut: plays what is there", Cut(song.bytes, song.patterns[0] + 20), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectLoadResult(c.bytes, c.message);
  }
}

TEST(XmLoader, ReadsTheHeaderAndTheQueries) {
  XmSongPlan plan;
  plan.name = "song";
  plan.orders = {0, 1, 0};
  plan.channels = 6;
  plan.patterns.push_back(XmPatternPlan{.rows = 32});
  plan.instruments.push_back(XmInstrumentPlan{.name = "second", .samples = {}});
  XmSong song(plan, false);
  // Names come back with the padding of their fields: the song name fills 20 characters and an
  // instrument name 22.
  EXPECT_STREQ(song->GetSongName(), "song                ");
  EXPECT_EQ(song->GetNumPositions(), 3);
  EXPECT_EQ(song->GetNumPatterns(), static_cast<int>(plan.patterns.size()));
  EXPECT_EQ(song->GetNumChannels(), 6);
  // The queries count the two instruments of the plan, although the song keeps one more record
  // behind them, which is checked at the end.
  EXPECT_EQ(song->GetNumInstruments(), 2);
  // The samples of every instrument count, numbered in order.
  EXPECT_EQ(song->GetNumSamples(), 1);
  ASSERT_NE(song->GetSampleName(0), nullptr);
  EXPECT_STREQ(song->GetSampleName(0), "sample");
  // There is a single sample, so index 1 is the first one out of range and gives null, as do the
  // instrument indices on both sides of the valid range.
  EXPECT_EQ(song->GetSampleName(1), nullptr);
  EXPECT_STREQ(song->GetInstrumentName(1), "second                ");
  EXPECT_EQ(song->GetInstrumentName(2), nullptr);
  EXPECT_EQ(song->GetInstrumentName(-1), nullptr);
  char name[8];
  // With index -1 the call returns the number of instruments, 2, rather than a name.
  EXPECT_EQ(song->CopyInstrumentName(name, 0, -1), 2);
  EXPECT_EQ(song->patterns[1].rows, 32);
  // The extra records: a 64-row pattern without data, an instrument without samples.
  EXPECT_EQ(song->patterns[2].rows, 64);
  EXPECT_EQ(song->patterns[2].data, nullptr);
  EXPECT_EQ(song->instruments[2].sampleCount, 0);
}

TEST(XmLoader, HeaderAndInstrumentSizesPlaceWhatFollows) {
  XmSongPlan plan;
  plan.headerSize = 300;  // 24 extra bytes before the first pattern
  // The pattern header and the first instrument also declare more bytes than their fields take: 12
  // against the usual 9, and 40 against the 29 of an instrument without samples. Each surplus has
  // to be skipped, or the second instrument would be read from the wrong place.
  plan.patterns[0].headerLength = 12;
  plan.patterns[0].rows = 7;
  plan.instruments = {XmInstrumentPlan{.samples = {}, .headerSize = 40},
                      XmInstrumentPlan{.sampleHeaderSize = 99}};
  plan.instruments[1].samples[0].frames = 10;
  XmSong song(plan, false);
  EXPECT_EQ(song->patterns[0].rows, 7);
  EXPECT_EQ(song->instruments[0].sampleCount, 0);
  ASSERT_EQ(song->instruments[1].sampleCount, 1);
  EXPECT_EQ(song->instruments[1].samples[0].length, 10u);
}

// Channel 1 plays instrument 2's sample, which is found only if every block
// before it is placed by its declared size. The first cell is stored as five
// zero bytes, so that a pattern header one byte short, whose data size ends
// in the data's first byte, still gives the data's size.
XmSongPlan SongOfSizes(uint32_t songHeader, uint32_t patternHeader, int instrumentHeader) {
  XmSongPlan plan;
  plan.channels = 2;
  plan.headerSize = songHeader;
  plan.patterns[0].headerLength = patternHeader;
  // Instrument numbers in cells count from 1, so instrument 2 is instruments[1]. The row's first
  // cell plays nothing.
  plan.patterns[0].notes = {{.row = 0, .channel = 0, .unpacked = true},
                            {.row = 0, .channel = 1, .note = kXmC4, .instrument = 2}};
  XmInstrumentPlan second{.name = "second", .headerSize = instrumentHeader};
  second.samples[0] = {
      .frames = 6, .volume = 40, .relativeNote = 12, .values = {9, -9, 5, 1, 0, 3}};
  plan.instruments = {XmInstrumentPlan{.headerSize = instrumentHeader}, second};
  return plan;
}

// What SongOfSizes plays, checked whole for each case.
void ExpectSecondInstrumentPlays(XmSong& song) {
  // A failed ASSERT leaves this helper but not the test that called it, so the loop there goes on
  // with its next case.
  ASSERT_EQ(song->instruments[1].sampleCount, 1);
  EXPECT_STREQ(song->GetInstrumentName(1), "second                ");
  ASSERT_EQ(song.driver.samples.size(), 2u);
  // The driver gets differences between neighbouring values, not the values: 9, -9, 5, 1, 0, 3
  // become 9, -18, 14, -4, -1, 3. Index 1 is right because the first instrument's sample was
  // handed over before it.
  EXPECT_EQ(song.driver.samples[1].bytes, DeltaCode({9, -9, 5, 1, 0, 3}, false));
  const std::vector<ChannelTick> ticks = song.Run(1, 1);
  EXPECT_TRUE(ticks[0].started());
  // One semitone is 64 period units, so twelve of them lower the period by 768.
  EXPECT_EQ(ticks[0].period, kLinearC4 - 12 * 64);
  EXPECT_EQ(ticks[0].volume, 40);
  EXPECT_EQ(song.driver.voices[song.Channel(1).voice].sample, 1);
  // Covers the 12 ticks after the one just run, two rows at speed 6: channel 0 must stay silent,
  // which a misread pattern would be likely to break.
  EXPECT_TRUE(song.StartTicks(12, 0).empty());
}

TEST(XmLoader, EachBlockStartsWhereTheSizeBeforeItSays) {
  // The usual 276 is the same 20 bytes of fields with the full table of 256 orders. With a header
  // of 21 the pattern begins where the second order would have been.
  constexpr uint32_t kShortSongHeader = 20 + 1;  // the fields and one order
  const struct {
    const char* label;
    uint32_t songHeader, patternHeader;
    int instrumentHeader;
  } cases[] = {
      {"usual sizes", 276, 9, 263},
      {"song header of the fields and orders in use", kShortSongHeader, 9, 263},
      {"song header with more", 300, 9, 263},
      {"pattern header one byte short", 276, 8, 263},
      {"pattern header with more", 276, 12, 263},
      {"instrument header of the bytes read", 276, 9, 243},
      {"instrument header without its reserved word", 276, 9, 241},
      {"all three short", kShortSongHeader, 8, 241},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    XmSong song(SongOfSizes(c.songHeader, c.patternHeader, c.instrumentHeader));
    ExpectSecondInstrumentPlays(song);
  }
}

// Such an instrument ("Tekilla groove" has one) reads its 29 bytes and then
// ends there whatever its size says: the next instrument follows them.
TEST(XmLoader, InstrumentWithoutSamplesSizedBelowItsFieldsEndsAfterThem) {
  // 28 is the largest size still below the 29 bytes of fields. If the size were followed, the next
  // header would be read from inside this one and the name checked below would be wrong.
  for (const int size : {0, 4, 28}) {
    SCOPED_TRACE(size);
    XmSongPlan plan;
    plan.instruments = {XmInstrumentPlan{.samples = {}, .headerSize = size},
                        XmInstrumentPlan{.name = "second"}};
    plan.instruments[1].samples[0] = {.frames = 3, .values = {4, 5, 6}};
    XmSong song(plan, false);
    EXPECT_EQ(song->instruments[0].sampleCount, 0);
    EXPECT_STREQ(song->GetInstrumentName(1), "second                ");
    ASSERT_EQ(song->instruments[1].sampleCount, 1);
    // The first instrument adds no sample, so the second one's sample is the driver's number 0.
    ASSERT_EQ(song.driver.samples.size(), 1u);
    EXPECT_EQ(song.driver.samples[0].bytes, DeltaCode({4, 5, 6}, false));
  }
}

// Renders a built song through the real mixer: 16-bit stereo, interpolated.
std::vector<uint8_t> RenderXm(const std::vector<uint8_t>& file, uint32_t frames) {
  struct SongMixer : QDRIVER_MIXER {
    void OnTick() override {
      // The mixer may ask for a tick while no song is attached, so the pointer is tested. RenderXm
      // sets it after loading and clears it before the song is destroyed.
      if (song) song->Tick();
    }
    QMODULE* song = nullptr;
  } mixer;
  mixer.mixingRate = 44100;
  mixer.modeFlags = MODE_16BIT | MODE_STEREO | MODE_INTERPOLATE;
  // 32 is the most channels a loaded song plays. The count is lowered to the song's own number
  // after loading and before PlayStart.
  mixer.voiceCount = 32;
  mixer.amplification = 100;
  mixer.Init();
  QINPUT_MEMORY input(file.data(), file.size());
  std::unique_ptr<QMODULE> song(XMFormat.Create(&mixer, &input, PlayStyle::kPlayer));
  mixer.song = song.get();
  mixer.voiceCount = static_cast<uint16_t>(song->GetNumChannels());
  mixer.PlayStart();
  song->Start();
  std::vector<uint8_t> out(mixer.FramesToBytes(frames));
  mixer.FillFrames(out.data(), frames);
  song->Stop();
  mixer.PlayStop();
  // The order of the teardown matters: the pointer is cleared before the song goes, and the song
  // goes before Exit because its destruction still unloads samples through this mixer.
  mixer.song = nullptr;
  song.reset();
  mixer.Exit();
  return out;
}

// The short song header that some trackers write (20 bytes and the orders
// in use) plays as the 276-byte one.
TEST(XmLoader, ShortSongHeaderRendersAsTheFullOne) {
  XmSongPlan plan;
  plan.orders = {1, 0, 1};
  plan.patterns = {XmPatternPlan{.rows = 8}, XmPatternPlan{.rows = 16}};
  XmInstrumentPlan looped;
  looped.samples[0] = {.frames = 64, .loopStart = 16, .loopLength = 48, .loopType = 1};
  looped.volumeEnvelope = {{{0, 64}, {12, 16}, {30, 48}}, 1};
  XmInstrumentPlan wide;
  wide.samples[0] = {.frames = 500, .sixteenBit = true, .relativeNote = -5};
  plan.instruments = {looped, wide};
  plan.patterns[0].notes = {{.row = 0, .channel = 0, .note = kXmC4, .instrument = 1},
                            {.row = 4, .channel = 2, .note = kXmD4, .instrument = 2}};
  plan.patterns[1].notes = {{.row = 0, .channel = 1, .note = XmNote(5, 7), .instrument = 2},
                            {.row = 3,
                             .channel = 3,
                             .note = XmNote(3, 0),
                             .instrument = 1,
                             .effect = 4,
                             .parameter = 0x48}};
  // At speed 6 and 125 BPM a row lasts 6 x 20 ms = 0.12 s. Three seconds are 25 rows: the 16 of
  // pattern 1, the 8 of pattern 0 and the first row of the third position. All three order entries
  // are therefore heard, including the last byte of the short header.
  constexpr uint32_t kFrames = 3 * 44100;
  const std::vector<uint8_t> full = RenderXm(BuildXm(plan).bytes, kFrames);
  plan.headerSize = 20 + static_cast<uint32_t>(plan.orders.size());
  const std::vector<uint8_t> shortForm = RenderXm(BuildXm(plan).bytes, kFrames);
  // Two silent renders would also be equal, so the comparison below means something only if some
  // byte is not zero.
  EXPECT_TRUE(std::any_of(full.begin(), full.end(), [](uint8_t b) { return b != 0; })) << "silent";
  EXPECT_TRUE(full == shortForm);
}

TEST(XmLoader, RowWalkStepsOverEachKindOfPackedNote) {
  XmSongPlan plan = HeaderOnly();
  plan.channels = 2;
  // A byte with its high bit set is a mask: 0x80 has no fields after it and 0x9F has all five,
  // making 1 + 6 bytes. 0x31 has the high bit clear, so it is the note itself and four plain bytes
  // follow. The rows start at 0, 0 + 7 = 7 and 7 + 6 = 13.
  const std::vector<uint8_t> packed = {0x80, 0x9F, 1, 2, 3, 4,    5,  // row 0: 1 + 6 bytes
                                       0x31, 1,    0, 0, 0, 0x80,     // row 1: 5 + 1
                                       0x80, 0x80};                   // row 2
  plan.patterns = {XmPatternPlan{.rows = 3, .packed = packed},
                   XmPatternPlan{.rows = 9, .noData = true}};
  XmSong song(plan, false);
  const XM_PATTERN& p = song->patterns[0];
  ASSERT_EQ(p.offsetCount, 3);
  EXPECT_EQ(p.rowOffsets[0], 0);
  EXPECT_EQ(p.rowOffsets[1], 7);
  EXPECT_EQ(p.rowOffsets[2], 13);
  // Packed size 0 keeps its rows and has no data.
  EXPECT_EQ(song->patterns[1].rows, 9);
  EXPECT_EQ(song->patterns[1].data, nullptr);
}

TEST(XmLoader, SampleHeadersGiveFramesLoopsAndFlags) {
  XmSongPlan plan;
  std::vector<XmSamplePlan>& samples = plan.instruments[0].samples;
  samples = {
      {.frames = 300, .loopStart = 100, .loopLength = 150, .loopType = 1, .sixteenBit = true},
      {.frames = 8, .values = {0, 1, 3, 6, -2, 127, -128, 0}},
      {.frames = 10, .loopLength = 5, .loopType = 2},
      {.frames = 10, .loopLength = 5, .loopType = 3, .typeExtraBits = 0x2C},
      {.frames = 10, .volume = 40, .finetune = -16, .panning = 200, .relativeNote = -12},
  };
  XmSong song(plan, false);
  const XM_INSTRUMENT& in = song->instruments[0];
  ASSERT_EQ(in.sampleCount, 5);
  // 600 bytes, loop 200 + 300 bytes: frames halved, the byte length kept.
  EXPECT_EQ(in.samples[0].byteLength, 600u);
  EXPECT_EQ(in.samples[0].length, 300u);
  EXPECT_EQ(in.samples[0].loopStart, 100u);
  EXPECT_EQ(in.samples[0].loopEnd, 250u);
  EXPECT_EQ(in.samples[0].flags, SF_SIGNED | SF_DELTA | SF_LOOP | SF_16BIT);
  EXPECT_EQ(in.samples[1].flags, SF_SIGNED | SF_DELTA);
  EXPECT_EQ(in.samples[2].flags, SF_SIGNED | SF_DELTA | SF_LOOP | SF_BIDI);
  EXPECT_EQ(in.samples[3].flags, SF_SIGNED | SF_DELTA);  // type 3 and other bits: no loop
  EXPECT_EQ(in.samples[4].volume, 40);
  EXPECT_EQ(in.samples[4].finetune, -16);
  EXPECT_EQ(in.samples[4].panning, 200);
  EXPECT_EQ(in.samples[4].relativeNote, -12);
  // The second body starts 600 bytes after the first and is handed over
  // still delta-coded.
  ASSERT_EQ(song.driver.samples.size(), 5u);
  EXPECT_EQ(song.driver.samples[1].bytes, DeltaCode({0, 1, 3, 6, -2, 127, -128, 0}, false));
  EXPECT_EQ(song.driver.samples[0].loopEnd, 250);
}

// The song gives its samples back from the last instrument to the first,
// and within one from its last sample to its first.
TEST(XmLoader, SamplesAreUnloadedLastToFirst) {
  XmSongPlan plan;
  plan.instruments = {XmInstrumentPlan{.samples = {{.frames = 4}, {.frames = 4}}},
                      XmInstrumentPlan{.samples = {{.frames = 4}, {.frames = 4}}}};
  const std::vector<uint8_t> bytes = BuildXm(plan).bytes;
  // The driver is declared before the song and outlives it, so the unloads made by the song's
  // destruction can be read from its log afterwards. Samples are numbered in loading order, 0 and
  // 1 for the first instrument, 2 and 3 for the second.
  RecordingDriver driver;
  QINPUT_MEMORY in(bytes.data(), bytes.size());
  std::unique_ptr<QMODULE> song(XMFormat.Create(&driver, &in, PlayStyle::kPlayer));
  song.reset();
  EXPECT_EQ(driver.Lines("SampleUnload"),
            (std::vector<std::string>{"SampleUnload 3", "SampleUnload 2", "SampleUnload 1",
                                      "SampleUnload 0"}));
}

TEST(XmEnvelope, BuildExpandsPointsIntoTicks) {
  using Points = std::vector<std::pair<int, int>>;
  const struct {
    const char* label;
    Points points;
    std::vector<int> table;  // empty: the envelope is off
  } cases[] = {
      {"falling line", {{0, 64}, {10, 0}}, {64, 58, 52, 45, 39, 32, 26, 20, 13, 7, 0}},
      {"one point is off", {{0, 64}}, {}},
      {"a step of equal ticks", {{0, 10}, {2, 20}, {2, 40}, {3, 40}}, {10, 15, 40, 40}},
      {"ticks going back hold what was written",
       {{0, 64}, {10, 32}, {5, 0}},
       {64, 61, 58, 55, 52, 0}},
      {"values limited to 64", {{0, 100}, {1, 64}}, {64, 64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    XmSongPlan plan;
    plan.instruments[0].volumeEnvelope = {c.points, 1};
    XmSong song(plan, false);
    const XM_ENVELOPE& e = song->instruments[0].volumeEnvelope;
    if (c.table.empty()) {
      EXPECT_FALSE(e.On());
      continue;
    }
    ASSERT_TRUE(e.On());
    ASSERT_EQ(e.length, c.table.size());
    EXPECT_EQ(std::vector<int>(e.table.get(), e.table.get() + e.length), c.table);
  }
}

// Each table holds at most 2048 ticks and all of a song's tables 8M: those
// of 2048 instruments, after which a table keeps one tick.
TEST(XmEnvelope, TablesOfOneSongShareTheirTicks) {
  XmSongPlan plan = HeaderOnly();
  XmInstrumentPlan far;
  // An empty sample is enough, but there has to be one: an instrument without samples ends after
  // 29 bytes and has no envelopes to read.
  far.samples = {{.frames = 0}};
  far.volumeEnvelope = {{{0, 64}, {65535, 0}}, 1};
  far.panningEnvelope = {{{0, 0}, {65535, 64}}, 1};
  // 2048 instruments with two tables of 2048 ticks use 8,388,608 ticks, the whole allowance. The
  // 2049th, at index 2048, is the first to find nothing left.
  plan.instruments.assign(2049, far);
  XmSong song(plan, false);
  EXPECT_EQ(song->instruments[0].volumeEnvelope.length, 2048);
  EXPECT_EQ(song->instruments[2047].panningEnvelope.length, 2048);
  const XM_ENVELOPE& past = song->instruments[2048].volumeEnvelope;
  ASSERT_TRUE(past.On());
  EXPECT_EQ(past.length, 1);
  // The remaining tick holds the last point's value, 0, and not the 64 of the first point.
  EXPECT_EQ(past.table[0], 0);
}

TEST(XmEnvelope, SustainAndLoopIndicesPastTheTwelvePointsAreOff) {
  XmSongPlan plan;
  // After the flags come the sustain point, the loop start and the loop end. Sustain 12 is one
  // past the highest index, 11, so that flag is dropped, while the loop from point 0 to point 1
  // stays and ends at tick 4.
  plan.instruments[0].volumeEnvelope = {{{0, 64}, {4, 32}, {8, 0}}, 7, 12, 0, 1};
  // The reverse case: sustain point 1 is valid and gives tick 4, while loop end 200 switches the
  // loop off.
  plan.instruments[0].panningEnvelope = {{{0, 64}, {4, 32}, {8, 0}}, 7, 1, 2, 200};
  XmSong song(plan, false);
  const XM_ENVELOPE& volume = song->instruments[0].volumeEnvelope;
  EXPECT_EQ(volume.flags, XM_ENVELOPE_ON | XM_ENVELOPE_LOOP);
  EXPECT_EQ(volume.loopEndTick, 4);
  const XM_ENVELOPE& panning = song->instruments[0].panningEnvelope;
  EXPECT_EQ(panning.flags, XM_ENVELOPE_ON | XM_ENVELOPE_SUSTAIN);
  EXPECT_EQ(panning.sustainTick, 4);
}

TEST(XmLoader, OutOfRangeCountsAreBounded) {
  // More than 32 channels: 32 play, rows are walked over all 40.
  XmSongPlan wide;
  wide.channels = 40;
  // The note is on row 1, on the last channel that plays. It is found only if row 0 was walked
  // over all 40 cells; stopping after 32 would place row 1 too early. Row 1 begins on tick 6.
  wide.patterns[0].notes = {{.row = 1, .channel = 31, .note = kXmC4, .instrument = 1}};
  XmSong song(wide);
  EXPECT_EQ(song->GetNumChannels(), 32);
  EXPECT_EQ(song.StartTicks(12, 31), std::vector<int>{6});

  XmSongPlan longSong;
  longSong.songLengthWord = 300;
  // 256 is beyond the last possible position, 255, so the restart becomes 0.
  longSong.restart = 256;
  XmSong clipped(longSong, false);
  EXPECT_EQ(clipped->GetNumPositions(), 256);
  EXPECT_EQ(clipped->restartPosition, 0);
}

TEST(XmLoader, PackedDataShorterThanItsRowsLeavesTheRestEmpty) {
  XmSongPlan plan;
  plan.channels = 2;
  // Row 0: a full note on channel 0 and one cut after its note byte.
  plan.patterns[0].packed = {0x83, kXmC4, 1, 0x81};
  plan.patterns[0].packedSizeWord = 4;
  XmSong song(plan);
  EXPECT_EQ(song->patterns[0].offsetCount, 1);
  EXPECT_EQ(song.StartTicks(1, 0), std::vector<int>{0});
  // Channel 1's note is cut short of its byte: nothing plays there.
  song->Stop();
  song->Start();
  EXPECT_TRUE(song.StartTicks(20, 1).empty());
}

// The song information names the tracker the file names.
TEST(XmLoader, TheTrackerNameIsTheFormatsLongName) {
  // Trailing spaces are removed, and a field with nothing else in it gives the default name.
  const std::pair<const char*, const char*> cases[] = {
      {"MilkyTracker", "MilkyTracker"},
      {"FastTracker v2.00   ", "FastTracker v2.00"},
      {"", "FastTracker 2"},
      {"    ", "FastTracker 2"},
  };
  for (auto [stored, shown] : cases) {
    XmSongPlan plan;
    plan.tracker = stored;
    XmSong song(plan, false);
    EXPECT_STREQ(song->GetFormatName(), shown) << stored;
  }
}

}  // namespace
