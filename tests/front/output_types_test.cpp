// The player's renders in every output type, decoded back with libsndfile:
// the lossless ones hold the WAV render's samples, the lossy ones its
// length and level, and the encoded ones the song's title in UTF-8. Names
// of no known type are refused before anything is written.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/mod_builder.h"
#include "tests/support/xm_builder.h"

namespace {

// "REDäöü" as a DOS tracker stored it, in code page 437.
const char kCp437Title[] = "RED\x84\x94\x81";
// The same title in UTF-8, where each of the three umlauts takes two bytes instead of one.
const char kTitle[] = "RED\xC3\xA4\xC3\xB6\xC3\xBC";

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Failed starts out true, so a file that cannot be opened counts as a failure without further
// steps.
struct Decoded {
  int rate = 0;
  int channels = 0;
  std::vector<short> samples;  // interleaved
  std::string title;
  bool failed = true;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// `info` describes headerless input; left empty, the file says what it is.
Decoded Decode(const std::string& path, SF_INFO info = {}) {
  Decoded decoded;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return decoded;
  decoded.rate = info.samplerate;
  decoded.channels = info.channels;
  // The title may be missing, which gives a null pointer, and it is copied before sf_close because
  // the string belongs to the open file.
  const char* title = sf_get_string(file, SF_STR_TITLE);
  decoded.title = title ? title : "";
  short chunk[4096];
  // libsndfile counts in frames here, one sample for each channel: a stereo read asks for 2048
  // frames to fill the 4096 shorts, and n frames add 2n samples.
  for (sf_count_t n; (n = sf_readf_short(file, chunk, 4096 / info.channels)) > 0;)
    decoded.samples.insert(decoded.samples.end(), chunk, chunk + n * info.channels);
  decoded.failed = sf_close(file) != 0;
  return decoded;
}

// One channel's level about its mean (the encoders drop an offset).
double Level(const std::vector<short>& samples, int channels, int channel) {
  // The result is the root mean square after the mean is taken off. Samples 3 and 5 have the mean
  // 4, so each is 1 away and the level is 1.
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  double mean = 0, sum = 0;
  for (size_t i = 0; i < frames; ++i) mean += samples[i * channels + channel];
  mean /= static_cast<double>(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double value = samples[i * channels + channel] - mean;
    sum += value * value;
  }
  return std::sqrt(sum / static_cast<double>(frames));
}

class OutputTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvex-output.XXXXXX";
    dir = mkdtemp(pattern);
    // Two notes of a looped sine, panned apart by the MOD's channel order.
    ModSampleHeader sine{"sine", 32, 0, 64, 0, 32, {}};
    // One whole period in 64 bytes, which is 32 words, so the loop joins end to start without a
    // jump. The peak of 100 stays inside the signed 8-bit range.
    for (int i = 0; i < 64; ++i)
      sine.body.push_back(static_cast<int8_t>(std::lround(100 * std::sin(2 * M_PI * i / 64))));
    ModBuilder mod;
    mod.Title(kCp437Title).Sample(1, sine).SongLength(1).Order(0, 0);
    // Effect 0xD is MOD's pattern break: with a single position in the order, the song is over
    // after row 16 and the renders stay short.
    mod.Cell(0, 0, 0, 1, 25).Cell(0, 0, 1, 1, 32).Cell(0, 16, 0, 0, 0, 0xD, 0);
    WriteFile(dir + "/song.mod", mod.Build());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // Runs the player through the shell inside the test's folder, so the arguments can use bare file
  // names and are split at blanks. The two redirected streams become files there too, and they
  // count in what Files() returns.
  Outcome Tarvex(const std::string& arguments) {
    std::string command =
        "cd '" + dir + "' && '" TARVEX_BINARY "' " + arguments + " >stdout 2>stderr </dev/null";
    int status = std::system(command.c_str());
    // A player killed by a signal has no exit status; -1 stands for that and matches none of the
    // statuses expected here.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir + "/stdout"),
            ReadFile(dir + "/stderr")};
  }

  // Looks at the top level only, without entering folders. The set puts the names in order, so the
  // order in which the folder is read does not matter.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::string dir;
};

TEST_F(OutputTypesTest, ANameOfNoKnownTypeIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* output;
    const char* message;
  };
  // Only the last extension counts, so out.ogg.mod is a .mod, and a dot in a folder's name gives
  // the file no type.
  const Case cases[] = {
      {"out.xyz", "Unknown output type '.xyz'"},
      {"out.ogg.mod", "Unknown output type '.mod'"},
      {"song.mod", "Unknown output type '.mod'"},
      {"out", "The output 'out' has no type"},
      {"dir.wav/out", "The output 'dir.wav/out' has no type"},
      // A device named without a type still takes WAV
      // (TarvexRenderTest.AnOutputThatFailsIsNamed writes to /dev/full).
  };
  // The folder has to exist, or the output inside it could fail for want of a folder rather than
  // of a type.
  std::filesystem::create_directory(dir + "/dir.wav");
  const std::string song = ReadFile(dir + "/song.mod");
  for (const Case& c : cases) {
    Outcome run = Tarvex(std::string("-o ") + c.output + " song.mod");
    EXPECT_EQ(run.status, 1) << c.output;
    EXPECT_NE(run.out.find(std::string("\nError: ") + c.message +
                           ": use .wav, .flac, .ogg, .opus, .mp3, .raw or -\n"),
              std::string::npos)
        << run.out;
    // stdout and stderr come from the run itself; any further name would be an output created
    // before the refusal.
    EXPECT_EQ(Files(), (std::set<std::string>{"song.mod", "dir.wav", "stdout", "stderr"}))
        << c.output;
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/dir.wav")) << c.output;
  }
  // One of the cases names the song itself as the output, so its bytes are compared with those
  // read before the runs.
  EXPECT_EQ(ReadFile(dir + "/song.mod"), song);
}

TEST_F(OutputTypesTest, ARateTheEncodingCannotStoreIsRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"-f 44100 -o out.opus",
       "Error: Opus encodes at 8000, 12000, 16000, 24000 or 48000 Hz, not at 44100 Hz\n"},
      {"-f 96000 -o out.OPUS", nullptr},  // not a rate at all
      {"-f 88200 -o out.mp3",
       "Error: MP3 encodes at 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000 "
       "Hz, not at 88200 Hz\n"},
  };
  for (const auto& [arguments, message] : cases) {
    Outcome run = Tarvex(std::string(arguments) + " song.mod");
    EXPECT_EQ(run.status, 255) << arguments;
    // A null message means that only the exit status and the untouched folder are checked for that
    // row.
    if (message) {
      EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"song.mod", "stdout", "stderr"})) << arguments;
  }
}

TEST_F(OutputTypesTest, LosslessTypesHoldTheSamplesOfTheWavRender) {
  ASSERT_EQ(Tarvex("-f 22050 -o out.wav song.mod").status, 0);
  const Decoded wav = Decode(dir + "/out.wav");
  ASSERT_FALSE(wav.failed);
  // Makes sure that there is something to compare: two empty renders would be equal as well.
  ASSERT_GT(wav.samples.size(), 10000u);

  ASSERT_EQ(Tarvex("-f 22050 -o OUT.RAW song.mod").status, 0);
  // The raw output is the WAV file without its 44-byte header, byte for byte. The capitals in the
  // name show that the type is matched without regard to case.
  EXPECT_EQ(ReadFile(dir + "/OUT.RAW"), ReadFile(dir + "/out.wav").substr(44));
  // A raw file has no header to say what it holds, so libsndfile must be told the rate, channels
  // and sample format before it opens it.
  SF_INFO raw{};
  raw.samplerate = 22050;
  raw.channels = 2;
  raw.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16;
  EXPECT_TRUE(Decode(dir + "/OUT.RAW", raw).samples == wav.samples);

#ifdef TARVEX_TEST_FLAC
  Outcome run = Tarvex("-f 22050 -o out.Flac song.mod");
  ASSERT_EQ(run.status, 0) << run.out;
  const Decoded flac = Decode(dir + "/out.Flac");
  ASSERT_FALSE(flac.failed);
  EXPECT_EQ(flac.rate, 22050);
  EXPECT_TRUE(flac.samples == wav.samples);
  EXPECT_EQ(flac.title, kTitle);
#endif
}

TEST_F(OutputTypesTest, LossyTypesKeepTheLengthAndLevelAndCarryTheTitle) {
  struct Case {
    const char* arguments;
    const char* output;
    int rate;
  };
  const Case cases[] = {
      {"", "out.ogg", 44100},
      {"-m -8 -f 11025", "mono.OGG", 11025},
      {"", "out.opus", 48000},  // Opus's own rate, as none was asked for
      {"-f 24000", "out.opus", 24000},
      {"", "out.mp3", 44100},
      {"-m -f 22050", "out.mp3", 22050},
  };
  for (const Case& c : cases) {
    // The WAV to compare with is rendered at the rate expected of the encoded file. With no
    // options, out.opus comes out at 48000 Hz, so its WAV needs an explicit -f 48000; where the
    // arguments already name a rate, the same one is merely repeated.
    const std::string settings = std::string(c.arguments) + " -f " + std::to_string(c.rate);
    Outcome run = Tarvex(std::string(c.arguments) + " -o " + c.output + " song.mod");
    ASSERT_EQ(run.status, 0) << c.output << ": " << run.out << run.err;
    ASSERT_EQ(Tarvex(settings + " -o same.wav song.mod").status, 0) << settings;
    const Decoded wav = Decode(dir + "/same.wav");
    const Decoded decoded = Decode(dir + "/" + c.output);
    const std::string label = settings + " " + c.output;
    ASSERT_FALSE(decoded.failed) << label;
    EXPECT_EQ(decoded.rate, c.rate) << label;
    EXPECT_EQ(decoded.channels, wav.channels) << label;
    // The length must match exactly, to the sample: padding that an encoder adds must not show up
    // in the decoded file.
    EXPECT_EQ(decoded.samples.size(), wav.samples.size()) << label;
    EXPECT_EQ(decoded.title, kTitle) << label;
    for (int channel = 0; channel < wav.channels; ++channel) {
      const double level = Level(wav.samples, wav.channels, channel);
      // A near-silent channel would make the ratio below meaningless, so each one must have a
      // clear level first.
      ASSERT_GT(level, 300.0) << label;
      // Lossy samples differ one by one, so the levels are compared, within a tenth: for a WAV
      // level of 1000, about 900 to 1100 passes. Taking each channel alone also shows up a left
      // and right that were swapped, if their levels differ by more than that.
      EXPECT_NEAR(Level(decoded.samples, decoded.channels, channel) / level, 1.0, 0.1)
          << label << ", channel " << channel;
    }
  }
}

// The encoding of a text is the format's: Latin-1 for XM, code page 437
// for the others; the terminal and the tags show the same UTF-8.
TEST_F(OutputTypesTest, EachFormatsTextsAreReadInItsCodePage) {
  // Byte E9 is an e with an acute accent in Latin-1 but a Greek theta in code page 437, so reading
  // the name with the wrong table gives another title.
  XmSongPlan plan;
  plan.name = "Caf\xE9";
  WriteFile(dir + "/song.xm", BuildXm(plan).bytes);
  const std::pair<const char*, const char*> cases[] = {{"song.mod", kTitle},
                                                       {"song.xm", "Caf\xC3\xA9"}};
  for (const auto& [song, title] : cases) {
    Outcome info = Tarvex(std::string("--info ") + song);
    // The line break in front ties the match to the start of a line, and the one behind it rules
    // out anything after the title.
    EXPECT_NE(info.out.find(std::string("\nTitle:       ") + title + "\n"), std::string::npos)
        << info.out;
    // Half a second is enough for a tag. Both songs write to the same file, so each title is read
    // back before the next render.
    ASSERT_EQ(Tarvex(std::string("--time=0.5 -o tagged.ogg ") + song).status, 0) << song;
    EXPECT_EQ(Decode(dir + "/tagged.ogg").title, title) << song;
  }
}

}  // namespace
