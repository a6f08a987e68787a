// The FLAC writer, decoded back with libFLAC: the same samples as a WAV
// render of the same sound, with a stream header that describes them.
#include "device/qdriver_flac.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "device/qdriver_wav.h"
#include "device/render_choice.h"
#include "input/fatal.h"
#include "mixer/flags.h"
#include "tests/device/fifo_reader.h"
#include "tests/device/ramp_voice.h"

namespace {

// What one decoding run yields. The libFLAC callbacks below fill it through their context pointer,
// and a failure noted at any stage stays noted.
struct Decoded {
  unsigned rate = 0;
  unsigned channels = 0;
  unsigned bits = 0;
  uint64_t totalFrames = 0;
  std::vector<int> samples;  // interleaved
  bool failed = false;
};

// libFLAC hands over one array for each channel. Walking the frames outside and the channels
// inside gives left, right, left, right, the order in which the WAV writer's samples are read.
FLAC__StreamDecoderWriteStatus OnFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                       const FLAC__int32* const channels[], void* context) {
  auto* decoded = static_cast<Decoded*>(context);
  for (unsigned i = 0; i < frame->header.blocksize; i++)
    for (unsigned c = 0; c < frame->header.channels; c++)
      decoded->samples.push_back(channels[c][i]);
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// STREAMINFO is the block that describes the stream; other kinds hold no such fields and are
// passed over.
void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* context) {
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  auto* decoded = static_cast<Decoded*>(context);
  decoded->rate = metadata->data.stream_info.sample_rate;
  decoded->channels = metadata->data.stream_info.channels;
  decoded->bits = metadata->data.stream_info.bits_per_sample;
  decoded->totalFrames = metadata->data.stream_info.total_samples;
}

// libFLAC can carry on after a damaged frame, so the error has to be remembered here rather than
// read from the final result.
void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* context) {
  static_cast<Decoded*>(context)->failed = true;
}

// Decodes a whole file and reports trouble through the failed flag instead of stopping the test.
// The result lives on this function's stack while the callbacks write to it, which is sound
// because decoding ends before the return.
Decoded Decode(const std::string& path) {
  Decoded decoded;
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  // Must come before the init call; libFLAC does not accept settings on a decoder already in use.
  FLAC__stream_decoder_set_md5_checking(decoder, true);
  if (FLAC__stream_decoder_init_file(decoder, path.c_str(), OnFrame, OnMetadata, OnError,
                                     &decoded) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
      !FLAC__stream_decoder_process_until_end_of_stream(decoder))
    decoded.failed = true;
  // Checks the stream's MD5 signature against the decoded samples.
  if (!FLAC__stream_decoder_finish(decoder)) decoded.failed = true;
  FLAC__stream_decoder_delete(decoder);
  return decoded;
}

// The WAV writer's raw samples as signed values: 8-bit output is unsigned.
std::vector<int> RawSamples(const std::string& path, bool sixteenBit) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int> samples;
  if (sixteenBit) {
    // The low byte comes first, and the cast restores the sign: bytes FF FF make 65535, which
    // becomes -1. The bound i + 1 keeps an odd last byte from being paired with one past the end.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  } else {
    // Silence is 128 in unsigned 8-bit sound, so 128 becomes 0 and 0 becomes -128, matching what
    // the FLAC decoder returns.
    for (uint8_t byte : bytes) samples.push_back(byte - 128);
  }
  return samples;
}

// Takes either writer through the same steps, so that two renders can differ only in how they are
// stored. The mode, rate and voice count are set before Init, and the voice is attached after
// PlayStart. Exit completes the output, so the file may be read once this returns.
template <class DRIVER>
void RenderRamp(DRIVER& driver, unsigned mode, uint32_t rate, uint32_t frames) {
  driver.modeFlags = static_cast<uint16_t>(mode);
  driver.mixingRate = rate;
  driver.voiceCount = 1;
  driver.Init();
  driver.PlayStart();
  RampVoice sound(driver);
  driver.BeginTick();
  driver.Render(frames);
  EXPECT_EQ(driver.FramesWritten(), frames);
  driver.PlayStop();
  driver.Exit();
}

// The process id in the names keeps test programs running side by side from writing over each
// other's files. Both outputs are removed after each test, even when an assertion ended it early.
class QdriverFlacTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::remove(flac.c_str());
    std::remove(raw.c_str());
  }
  std::string base = ::testing::TempDir() + "qdriver_flac_" + std::to_string(getpid());
  std::string flac = base + ".flac";
  std::string raw = base + ".raw";
};

TEST_F(QdriverFlacTest, DecodesToTheSamplesOfTheWavRender) {
  struct ModeCase {
    unsigned mode;
    uint32_t rate;
    uint32_t frames;
  };
  const ModeCase cases[] = {
      {MODE_16BIT | MODE_STEREO, 44100, 50000},
      {MODE_16BIT, 8000, 4097},
      {MODE_STEREO, 22050, 9000},
      {0, 200, 1},
      // Above 65535 Hz and not a multiple of 10: outside FLAC's streamable
      // subset, still a valid stream.
      {MODE_16BIT | MODE_STEREO, 88199, 20000},
  };
  // Both files are written anew for each case, so each comparison has to finish before the next
  // round.
  for (const ModeCase& c : cases) {
    QDRIVER_FLAC flacDriver(flac.c_str());
    RenderRamp(flacDriver, c.mode, c.rate, c.frames);
    QDRIVER_WAV rawDriver(raw.c_str(), true);
    RenderRamp(rawDriver, c.mode, c.rate, c.frames);

    Decoded decoded = Decode(flac);
    std::string label = "mode " + std::to_string(c.mode) + " at " + std::to_string(c.rate);
    // Stops the test here, since the header fields and samples of a failed decoding would say
    // nothing more.
    ASSERT_FALSE(decoded.failed) << label;
    EXPECT_EQ(decoded.rate, c.rate) << label;
    EXPECT_EQ(decoded.channels, c.mode & MODE_STEREO ? 2u : 1u) << label;
    EXPECT_EQ(decoded.bits, c.mode & MODE_16BIT ? 16u : 8u) << label;
    EXPECT_EQ(decoded.totalFrames, c.frames) << label;
    std::vector<int> expected = RawSamples(raw, c.mode & MODE_16BIT);
    // Compares sample counts, not frames: 50000 stereo frames are 100000 values.
    ASSERT_EQ(decoded.samples.size(), expected.size()) << label;
    EXPECT_TRUE(decoded.samples == expected) << label;
  }
}

// The Vorbis comments of a FLAC file, "NAME=value" each.
std::vector<std::string> Comments(const std::string& path) {
  std::vector<std::string> comments;
  FLAC__StreamMetadata* tags = nullptr;
  // A file whose tags cannot be read gives an empty list, the same as one without comments.
  if (!FLAC__metadata_get_tags(path.c_str(), &tags)) return comments;
  // Refers into the object libFLAC allocated, so the texts are copied into strings before that
  // object is deleted.
  const FLAC__StreamMetadata_VorbisComment& block = tags->data.vorbis_comment;
  for (FLAC__uint32 i = 0; i < block.num_comments; ++i)
    comments.emplace_back(reinterpret_cast<const char*>(block.comments[i].entry),
                          block.comments[i].length);
  FLAC__metadata_object_delete(tags);
  return comments;
}

// The tags lead the stream; the samples stay those of the WAV render. A
// render without them has no comments, and an empty one is left out.
TEST_F(QdriverFlacTest, TheSongsTextsAreVorbisComments) {
  // The line break and the bytes beyond ASCII must come back unchanged, as the comparison is byte
  // for byte.
  const std::string message = "Line one\nLine \xC3\xA4";
  for (const RenderTags& tags :
       {RenderTags{"Tarvex \xE2\x99\xAA", message}, RenderTags{"", message}, RenderTags{}}) {
    QDRIVER_FLAC flacDriver(flac.c_str());
    // Has to precede the Init inside RenderRamp, because the comments stand in the stream ahead of
    // the sound.
    flacDriver.SetTags(tags);
    RenderRamp(flacDriver, MODE_16BIT | MODE_STEREO, 44100, 20000);
    std::vector<std::string> expected;
    // Title before comment: the lists are compared in order, so the sequence in the file is
    // checked as well.
    if (!tags.title.empty()) expected.push_back("TITLE=" + tags.title);
    if (!tags.comment.empty()) expected.push_back("COMMENT=" + tags.comment);
    EXPECT_EQ(Comments(flac), expected) << tags.title;
    QDRIVER_WAV rawDriver(raw.c_str(), true);
    RenderRamp(rawDriver, MODE_16BIT | MODE_STEREO, 44100, 20000);
    Decoded decoded = Decode(flac);
    ASSERT_FALSE(decoded.failed);
    EXPECT_TRUE(decoded.samples == RawSamples(raw, true)) << tags.title;
  }
}

// An output that cannot seek (a FIFO) gets the whole stream, only without
// the sample count that a file gets written back into its header.
TEST_F(QdriverFlacTest, AFifoGetsAWholeStream) {
  // Its thread opens the reading end in the background. Without a reader, opening a FIFO for
  // writing would wait.
  FifoReader fifo(base + ".fifo");
  ASSERT_TRUE(fifo.Made());
  QDRIVER_FLAC fifoDriver(fifo.Path());
  RenderRamp(fifoDriver, MODE_16BIT | MODE_STEREO, 44100, 30000);
  // Joins the reader, which finishes once the driver has closed its end; RenderRamp has already
  // called Exit by then.
  const std::vector<uint8_t>& received = fifo.Received();
  // Decode needs a file, so the received bytes are saved to one. The unnamed stream is closed at
  // the end of this statement, which leaves the file complete before it is decoded.
  std::ofstream(flac, std::ios::binary)
      .write(reinterpret_cast<const char*>(received.data()),
             static_cast<std::streamsize>(received.size()));
  QDRIVER_WAV rawDriver(raw.c_str(), true);
  RenderRamp(rawDriver, MODE_16BIT | MODE_STEREO, 44100, 30000);

  Decoded decoded = Decode(flac);
  ASSERT_FALSE(decoded.failed);
  EXPECT_EQ(decoded.totalFrames, 0u);  // unknown
  EXPECT_TRUE(decoded.samples == RawSamples(raw, true));
}

// Init followed directly by Exit must still leave a stream that decodes without error.
TEST_F(QdriverFlacTest, AnEmptyRenderIsAnEmptyStream) {
  QDRIVER_FLAC driver(flac.c_str());
  driver.modeFlags = MODE_16BIT | MODE_STEREO;
  driver.Init();
  driver.Exit();
  Decoded decoded = Decode(flac);
  EXPECT_FALSE(decoded.failed);
  // A total of 0 can also mean an unknown length, so the empty sample list below is what shows
  // that nothing was rendered.
  EXPECT_EQ(decoded.totalFrames, 0u);
  EXPECT_TRUE(decoded.samples.empty());
}

TEST(QdriverFlac, FlacNamesGetTheFlacWriter) {
  std::unique_ptr<QDRIVER_RENDER> driver(NewRenderDriver("x.flac", RenderEncoding::kFlac));
  // The cast yields null for a driver of another type, so this checks the object really made
  // behind the base pointer.
  EXPECT_NE(dynamic_cast<QDRIVER_FLAC*>(driver.get()), nullptr);
}

TEST(QdriverFlacDeathTest, AnOutputThatCannotBeOpenedEndsTheRender) {
  auto run = [] {
    SetMessageStream(stderr);
    QDRIVER_FLAC driver("/nonexistent-dir/out.flac");
    driver.modeFlags = MODE_16BIT | MODE_STEREO;
    driver.Init();
    // Reached if Init returns; the code 0 then fails the check for 255.
    std::exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255),
              "^Error: Cannot open output file\n'/nonexistent-dir/out.flac': No such file or "
              "directory\n$");
}

TEST(QdriverFlacDeathTest, ALibraryThatCannotBeLoadedEndsTheRender) {
  auto run = [] {
    SetMessageStream(stderr);
    // The output itself can be opened, which leaves the library named here as the cause of the
    // failure.
    QDRIVER_FLAC driver("/dev/null", "libtarvex-none.so.12");
    driver.modeFlags = MODE_16BIT | MODE_STEREO;
    driver.Init();
    std::exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255),
              "^Error: libtarvex-none.so.12 could not be loaded: libtarvex-none.so.12: cannot "
              "open shared object file: No such file or directory\n$");
}

// /dev/full takes the open but no byte: the failure shows by the end.
TEST(QdriverFlacDeathTest, AWriteFailureIsReported) {
  auto run = [] {
    SetMessageStream(stderr);
    QDRIVER_FLAC driver("/dev/full");
    driver.modeFlags = MODE_16BIT | MODE_STEREO;
    driver.voiceCount = 1;
    driver.Init();
    driver.PlayStart();
    RampVoice sound(driver);
    // 200000 frames of 16-bit stereo are 800000 bytes of sound before encoding. The error may
    // surface during this call or in Exit, where remaining data is written; the test accepts
    // either, as both come before the exit with 0.
    driver.Render(200000);
    driver.Exit();
    std::exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), "^Error: Cannot write output file\n$");
}

}  // namespace
