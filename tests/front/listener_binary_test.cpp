// Runs the built player for the start, volume and shuffle options: renders
// compared sample by sample, and the order --info lists a shuffled playlist in.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/mod_builder.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The 16-bit samples of a WAV file after its 44-byte header.
std::vector<int> Samples(const std::string& wav) {
  std::vector<int> samples;
  for (size_t at = 44; at + 1 < wav.size(); at += 2)
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[at]) |
                                           static_cast<uint8_t>(wav[at + 1]) << 8));
  return samples;
}

// Three positions at speed 6 (rows of 5292 frames at 44100 Hz) of notes
// shorter than a row, so that a play started on a row is the rest of the
// whole play; the last row of the first pattern sets speed 4 for the rest,
// which a start that jumped to a later position would miss. All four
// channels play the same square at once, at a quarter of full volume: clear
// of the top without gain, and far past it at +12 dB.
std::vector<uint8_t> ShortNotesSong() {
  ModSampleHeader square;
  square.lengthWords = 100;
  square.volume = 16;
  square.body.resize(200);
  for (size_t i = 0; i < square.body.size(); ++i) square.body[i] = (i / 8) % 2 ? 127 : -128;
  ModBuilder mod;
  mod.Sample(1, square).SongLength(3).Order(0, 0).Order(1, 1).Order(2, 2);
  for (int pattern = 0; pattern < 3; ++pattern)
    for (int row = 0; row < 64; row += 2)
      for (int channel = 0; channel < 4; ++channel) mod.Cell(pattern, row, channel, 1, 37);
  mod.Cell(0, 63, 0, 0, 0, 0xF, 4);
  return mod.Build();
}

class ListenerOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvex-listener.XXXXXX";
    dir = mkdtemp(pattern);
    const std::vector<uint8_t> song = ShortNotesSong();
    std::ofstream(dir + "/song.mod", std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()),
               static_cast<std::streamsize>(song.size()));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // The player's exit status in the test's folder; its messages are kept.
  int Tarvex(const std::string& arguments) {
    std::string command =
        "cd '" + dir + "' && '" TARVEX_BINARY "' " + arguments + " >stdout 2>stderr </dev/null";
    int status = std::system(command.c_str());
    err = ReadFile(dir + "/stderr");
    out = ReadFile(dir + "/stdout");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<int> Render(const std::string& options) {
    EXPECT_EQ(Tarvex(options + " -o out.wav song.mod"), 0) << options << err;
    return Samples(ReadFile(dir + "/out.wav"));
  }

  std::string dir;
  std::string out;
  std::string err;
};

TEST_F(ListenerOptions, AStartRenderIsTheTailOfTheWholeOne) {
  const std::vector<int> whole = Render("");
  struct Case {
    const char* options;
    size_t frames;  // of the whole render before the start
  };
  // Row 8 is 0.96 s in; position 1 starts after 63 rows at speed 6 and one
  // at speed 4, and position 2 after 64 more at speed 4.
  for (Case c : {Case{"--start=0.96", 8 * 5292}, Case{"--start-position=1", 63 * 5292 + 3528},
                 Case{"--start-position 2", 63 * 5292 + 65 * 3528}}) {
    const std::vector<int> tail = Render(c.options);
    ASSERT_EQ(tail.size() + 2 * c.frames, whole.size()) << c.options;
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.begin() + 2 * c.frames)) << c.options;
  }
}

TEST_F(ListenerOptions, StartsTheSongDoesNotHaveAreRefused) {
  EXPECT_EQ(Tarvex("--start=100 -o out.wav song.mod"), 255);
  EXPECT_EQ(err, "'100' is not a valid start time (the song lasts 0:17.8).\n");
  EXPECT_EQ(Tarvex("--start-position=3 -o out.wav song.mod"), 255);
  EXPECT_EQ(err, "'3' is not a valid start position (the song has positions 0 to 2).\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.wav"));
  EXPECT_EQ(Tarvex("--start=-1 song.mod"), 255);
  EXPECT_EQ(err, "'-1' is not a valid start time.\n");
  EXPECT_EQ(Tarvex("--start=1 --start-position=1 song.mod"), 255);
  EXPECT_EQ(err, "--start and --start-position cannot be given together.\n");
  for (const char* gain : {"12.5", "-30.1", "x", "nan", "3dB"}) {
    EXPECT_EQ(Tarvex(std::string("--gain=") + gain + " song.mod"), 255) << gain;
    EXPECT_EQ(err, "'" + std::string(gain) + "' is not a valid gain (-30 to +12 dB).\n");
  }
}

TEST_F(ListenerOptions, GainScalesTheMixAndSaturatesAtTheTop) {
  const std::vector<int> plain = Render("");
  EXPECT_EQ(Render("--gain=0"), plain);
  EXPECT_EQ(Render("--gain=-0.0"), plain);
  const std::vector<int> half = Render("--gain=-6");
  const std::vector<int> loud = Render("--gain=12");
  ASSERT_EQ(half.size(), plain.size());
  ASSERT_EQ(loud.size(), plain.size());
  int saturated = 0;
  int largest = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    largest = std::max(largest, std::abs(plain[i]));
    ASSERT_LE(std::abs(half[i] - plain[i] * 0.501187), 1.0) << i << ": " << plain[i];
    // Clipped, never wrapped round to the other sign.
    const double wanted = std::clamp(plain[i] * 3.981072, -32768.0, 32767.0);
    ASSERT_LE(std::abs(loud[i] - wanted), 4.0) << i;
    saturated += loud[i] == 32767 || loud[i] == -32768;
  }
  EXPECT_GT(largest, 32768 / 4) << "too quiet to saturate";
  EXPECT_GT(saturated, 1000);
}

// The files --info lists, in its order.
std::vector<std::string> ListedFiles(const std::string& text) {
  std::vector<std::string> files;
  for (size_t at = text.find("File:"); at != std::string::npos; at = text.find("File:", at + 1)) {
    const size_t name = text.find_first_not_of(' ', at + 5);
    files.push_back(text.substr(name, text.find(' ', name) - name));
  }
  return files;
}

TEST_F(ListenerOptions, AShuffleWithASeedIsTheSameEveryRun) {
  std::string names;
  for (char letter = 'a'; letter <= 'f'; ++letter) {
    const std::string name = std::string(1, letter) + ".mod";
    std::filesystem::copy_file(dir + "/song.mod", dir + "/" + name);
    names += " " + name;
  }
  ASSERT_EQ(Tarvex("--info" + names), 0);
  const std::vector<std::string> given{"a.mod", "b.mod", "c.mod", "d.mod", "e.mod", "f.mod"};
  EXPECT_EQ(ListedFiles(out), given);
  ASSERT_EQ(Tarvex("--info --shuffle --seed=7" + names), 0) << err;
  const std::vector<std::string> seven = ListedFiles(out);
  // std::mt19937 is the same everywhere: so is this order.
  EXPECT_EQ(seven,
            (std::vector<std::string>{"a.mod", "f.mod", "e.mod", "b.mod", "c.mod", "d.mod"}));
  ASSERT_EQ(Tarvex("--shuffle --seed 7 --info" + names), 0);
  EXPECT_EQ(ListedFiles(out), seven);
  ASSERT_EQ(Tarvex("--info --shuffle --seed=8" + names), 0);
  EXPECT_NE(ListedFiles(out), seven);
  EXPECT_TRUE(std::is_permutation(seven.begin(), seven.end(), given.begin(), given.end()));
  EXPECT_EQ(Tarvex("--shuffle --seed=-3" + names), 255);
  EXPECT_EQ(err, "'-3' is not a valid seed (0 to 4294967295).\n");
}

}  // namespace
