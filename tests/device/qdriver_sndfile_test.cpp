// The Ogg Vorbis, Opus and MP3 writer, decoded back with libsndfile: every
// frame there, at the level of a WAV render of the same sound, in the
// mode's rate and channels, with the song's texts as tags.
#include "device/qdriver_sndfile.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "device/qdriver_wav.h"
#include "input/fatal.h"
#include "mixer/flags.h"
#include "tests/device/ramp_voice.h"
#include "tests/mixer/mixer_fixture.h"

namespace {

// An early return leaves failed true; only a clean sf_close at the end of Decode clears it.
struct Decoded {
  int rate = 0;
  int channels = 0;
  std::vector<short> samples;  // interleaved
  std::string title;
  std::string comment;
  bool failed = true;
};

Decoded Decode(const std::string& path) {
  Decoded decoded;
  // libsndfile wants the format field zeroed before it opens a file for reading, hence the empty
  // braces.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return decoded;
  decoded.rate = info.samplerate;
  decoded.channels = info.channels;
  const char* title = sf_get_string(file, SF_STR_TITLE);
  const char* comment = sf_get_string(file, SF_STR_COMMENT);
  // A tag that is not there comes back as a null pointer, which a std::string must not be built
  // from. A missing tag and an empty one therefore read the same here.
  decoded.title = title ? title : "";
  decoded.comment = comment ? comment : "";
  short chunk[4096];
  // The call counts frames, not single samples: the 4096 shorts hold 2048 stereo frames, and n
  // frames read are n * channels shorts to append. Zero frames ends the loop.
  for (sf_count_t n; (n = sf_readf_short(file, chunk, 4096 / info.channels)) > 0;)
    decoded.samples.insert(decoded.samples.end(), chunk, chunk + n * info.channels);
  decoded.failed = sf_close(file) != 0;
  return decoded;
}

// The raw render's samples as 16-bit values, 8-bit output widened.
std::vector<short> RawSamples(const std::string& path, bool sixteenBit) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<short> samples;
  // 16-bit output is joined low byte first, so 0x34 0x12 gives 0x1234; an odd byte at the end is
  // dropped.
  if (sixteenBit) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      samples.push_back(static_cast<short>(bytes[i] | bytes[i + 1] << 8));
  } else {
    // 8-bit output is unsigned around 128: 128 becomes 0, 255 becomes 32512 and 0 becomes -32768,
    // which puts it on the scale of the decoded shorts.
    for (uint8_t byte : bytes) samples.push_back(static_cast<short>((byte - 128) * 256));
  }
  return samples;
}

// The level of one channel of interleaved samples, over [from, to) frames.
double Rms(const std::vector<short>& samples, unsigned channels, unsigned channel, size_t from,
           size_t to) {
  double sum = 0;
  // The caller keeps the range non-empty and inside the samples; neither is checked here, and an
  // empty range would divide by zero.
  for (size_t i = from; i < to; ++i) {
    const double value = samples[i * channels + channel];
    sum += value * value;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

// A looped sine of 155 Hz, off centre: a sound the encoders keep close to
// its level (the ramp of the other device tests is mostly an offset and
// its edges).
std::vector<int16_t> SinePeriod() {
  // LoopedVoice plays at 31000 samples a second, so a period of 200 gives the 155 Hz.
  constexpr int kLength = 200;
  std::vector<int16_t> period;
  for (int i = 0; i < kLength; ++i)
    period.push_back(static_cast<int16_t>(12000 * std::sin(2 * M_PI * i / kLength)));
  return period;
}

class SineVoice : public LoopedVoice {
 public:
  explicit SineVoice(QDRIVER_MIXER& driver) : LoopedVoice(driver, SinePeriod()) {}
};

// Renders one request of the sine through either writer, so that both files hold the same sound.
// Mode, rate and voice count are set before Init, and the voice needs a started driver. Exit comes
// before the caller reads the file. The voice's destructor runs after Exit, when the function
// returns, so the driver has to outlive this call.
template <class DRIVER>
void RenderSine(DRIVER& driver, unsigned mode, uint32_t rate, uint32_t frames) {
  driver.modeFlags = static_cast<uint16_t>(mode);
  driver.mixingRate = rate;
  driver.voiceCount = 1;
  driver.Init();
  driver.PlayStart();
  SineVoice sound(driver);
  driver.BeginTick();
  driver.Render(frames);
  EXPECT_EQ(driver.FramesWritten(), frames);
  driver.PlayStop();
  driver.Exit();
}

class QdriverSndfileTest : public ::testing::Test {
 protected:
  // A test may have made just one of the two files; the result of remove is ignored, so the other
  // does no harm.
  void TearDown() override {
    std::remove(encoded.c_str());
    std::remove(raw.c_str());
  }
  // The process id keeps test processes that run side by side off each other's files. The base is
  // declared first because the two names below are initialized from it, in order of declaration.
  std::string base = ::testing::TempDir() + "qdriver_sndfile_" + std::to_string(getpid());
  std::string encoded = base + ".encoded";
  std::string raw = base + ".raw";
};

// Lossy encoders change the single samples, so the length is compared exactly but the sound only
// by its level, channel by channel, against an unencoded render.
TEST_F(QdriverSndfileTest, DecodesToTheLengthAndLevelOfTheWavRender) {
  struct ModeCase {
    RenderEncoding encoding;
    unsigned mode;
    uint32_t rate;
  };
  // Mode 0 sets neither flag: one channel, read back as 8-bit samples.
  const ModeCase cases[] = {
      {RenderEncoding::kVorbis, MODE_16BIT | MODE_STEREO, 44100},
      {RenderEncoding::kVorbis, 0, 11025},
      {RenderEncoding::kOpus, MODE_16BIT | MODE_STEREO, 48000},
      {RenderEncoding::kOpus, 0, 8000},
      {RenderEncoding::kMp3, MODE_16BIT | MODE_STEREO, 44100},
      {RenderEncoding::kMp3, MODE_16BIT, 22050},
      {RenderEncoding::kMp3, MODE_STEREO, 8000},
      {RenderEncoding::kMp3, MODE_16BIT | MODE_STEREO, 16000},
  };
  const std::string message = "Line one\nLine \xC3\xA4";
  for (const ModeCase& c : cases) {
    const std::string label = std::string(EncodingName(c.encoding)) + ", mode " +
                              std::to_string(c.mode) + " at " + std::to_string(c.rate);
    // The odd 77 keeps the length off the encoder's own blocks: 44177 frames are 38 MP3 frames of
    // 1152 and 401 more. Padding left in the decoded sound would break the exact size check below.
    const uint32_t frames = c.rate + 77;  // a second and a bit
    QDRIVER_SNDFILE driver(encoded.c_str(), c.encoding);
    driver.SetTags({"Tarvex \xE2\x99\xAA", message});
    RenderSine(driver, c.mode, c.rate, frames);
    // RawSamples reads from the first byte on, so this render must have no header, or its bytes
    // would count as sound.
    QDRIVER_WAV rawDriver(raw.c_str(), true);
    RenderSine(rawDriver, c.mode, c.rate, frames);

    Decoded decoded = Decode(encoded);
    ASSERT_FALSE(decoded.failed) << label;
    const unsigned channels = c.mode & MODE_STEREO ? 2 : 1;
    EXPECT_EQ(decoded.rate, static_cast<int>(c.rate)) << label;
    EXPECT_EQ(decoded.channels, static_cast<int>(channels)) << label;
    EXPECT_EQ(decoded.samples.size(), frames * channels) << label;
    EXPECT_EQ(decoded.title, "Tarvex \xE2\x99\xAA") << label;
    EXPECT_EQ(decoded.comment, message) << label;
    // Each channel's level (the voice is off centre), past the encoder's
    // start-up.
    const std::vector<short> expected = RawSamples(raw, c.mode & MODE_16BIT);
    // Rms indexes both vectors by the same frames without a bounds check, so a difference in
    // length has to end the test here.
    ASSERT_EQ(decoded.samples.size(), expected.size()) << label;
    for (unsigned channel = 0; channel < channels; ++channel) {
      // The middle half is measured: frames 11044 up to 33132 of 44177.
      const double level = Rms(expected, channels, channel, frames / 4, frames * 3 / 4);
      // A silent reference would make the ratio below meaningless, or divide by zero.
      ASSERT_GT(level, 1000.0) << label;
      EXPECT_NEAR(Rms(decoded.samples, channels, channel, frames / 4, frames * 3 / 4) / level, 1.0,
                  0.05)
          << label << ", channel " << channel;
    }
  }
}

// Init and Exit alone, with no frame between them, must still leave a file that opens and closes
// without error.
TEST_F(QdriverSndfileTest, AnEmptyRenderStillCarriesItsTags) {
  QDRIVER_SNDFILE driver(encoded.c_str(), RenderEncoding::kVorbis);
  driver.SetTags({"Silence", ""});
  driver.modeFlags = MODE_16BIT | MODE_STEREO;
  driver.mixingRate = 44100;
  driver.Init();
  driver.Exit();
  Decoded decoded = Decode(encoded);
  EXPECT_FALSE(decoded.failed);
  EXPECT_TRUE(decoded.samples.empty());
  EXPECT_EQ(decoded.title, "Silence");
  EXPECT_EQ(decoded.comment, "");
}

TEST(QdriverSndfile, LossyNamesGetThisWriter) {
  // The name's optional encoding is dereferenced unchecked, so each name here needs a known
  // extension. The unique_ptr takes ownership of the new driver.
  for (const char* name : {"x.ogg", "x.opus", "x.mp3"}) {
    std::unique_ptr<QDRIVER_RENDER> driver(NewRenderDriver(name, *EncodingForName(name)));
    EXPECT_NE(dynamic_cast<QDRIVER_SNDFILE*>(driver.get()), nullptr) << name;
  }
}

// EXPECT_EXIT runs each case in a child process and matches what it prints to stderr. The patterns
// are anchored at both ends, so no other output may come with the message.
TEST(QdriverSndfileDeathTest, OpenFailuresEndTheRenderWithTheirReason) {
  struct FailureCase {
    const char* path;
    RenderEncoding encoding;
    uint32_t rate;
    const char* library;
    const char* message;
  };
  const FailureCase cases[] = {
      {"/nonexistent-dir/out.ogg", RenderEncoding::kVorbis, 44100, kSndfileLibrary,
       "^Error: Cannot open output file\n$"},
      // The front end keeps to the encoding's rates; the library still says why.
      {"/dev/null", RenderEncoding::kOpus, 44100, kSndfileLibrary,
       "^Error: Cannot open output file: Error : Opus only supports sample rates of 8000, "
       "12000, 16000, 24000, and 48000.\n$"},
      {"/dev/null", RenderEncoding::kMp3, 44100, "libtarvex-none.so.1",
       "^Error: libtarvex-none.so.1 could not be loaded: libtarvex-none.so.1: cannot open "
       "shared object file: No such file or directory\n$"},
  };
  for (const FailureCase& c : cases) {
    auto run = [&] {
      // Messages have to go to stderr, the one stream a death test looks at.
      SetMessageStream(stderr);
      QDRIVER_SNDFILE driver(c.path, c.encoding, c.library);
      driver.modeFlags = MODE_16BIT | MODE_STEREO;
      driver.mixingRate = c.rate;
      driver.Init();
      // Reached only if Init returns; status 0 then fails the expectation of 255.
      std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), c.message) << c.path;
  }
}

// /dev/full takes the open but no byte: the failure shows by the end.
TEST(QdriverSndfileDeathTest, AWriteFailureIsReported) {
  for (RenderEncoding encoding : {RenderEncoding::kVorbis, RenderEncoding::kMp3}) {
    auto run = [&] {
      SetMessageStream(stderr);
      QDRIVER_SNDFILE driver("/dev/full", encoding);
      driver.modeFlags = MODE_16BIT | MODE_STEREO;
      driver.mixingRate = 44100;
      driver.voiceCount = 1;
      driver.Init();
      driver.PlayStart();
      SineVoice sound(driver);
      driver.Render(200000);
      driver.Exit();
      std::exit(0);
    };
    // The failure may end the process in Render or in Exit; both count. The pattern has no end
    // anchor, so a reason may follow the message.
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), "^Error: Cannot write output file")
        << EncodingName(encoding);
  }
}

}  // namespace
