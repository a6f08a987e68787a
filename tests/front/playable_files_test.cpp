#include "front/playable_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "front/playlist.h"
#include "input/fatal.h"
#include "mixer/flags.h"
#include "tests/support/mod_builder.h"

namespace {

// A folder with a song that loads, a file no format takes and a cut song
// whose loader gives up; what the trials print is collected.
class PlayableFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvex-playable.XXXXXX";
    dir = mkdtemp(pattern);
    ModBuilder mod;
    mod.Sample(1, {"tone", 32, 0, 64, 0, 32, {}}).Cell(0, 0, 0, 1, 30);
    std::vector<uint8_t> bytes = mod.Build();
    std::ofstream(dir + "/good.mod", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::ofstream(dir + "/cut.mod", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), 1500);
    std::ofstream(dir + "/junk.bin") << "no module";
    messages = std::tmpfile();
    SetMessageStream(messages);
  }
  void TearDown() override {
    SetMessageStream(nullptr);
    std::fclose(messages);
    std::filesystem::remove_all(dir);
  }

  std::string Path(const char* name) { return dir + "/" + name; }

  std::string Printed() {
    std::fflush(messages);
    std::rewind(messages);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, messages)) > 0;)
      text.append(buffer, n);
    return text;
  }

  // Where each step lands: the playlist's index, or -1 past its end.
  static int Landed(std::FILE* file, const Playlist& playlist) {
    if (!file) return -1;
    std::fclose(file);
    return static_cast<int>(playlist.Index());
  }

  std::string dir;
  std::FILE* messages = nullptr;
  const MixerSetup setup{MODE_16BIT | MODE_STEREO, 44100, PlayStyle::kPlayer};
};

// The keys step over bad files both ways; each is reported once, when
// first met, and the first failure's status is the playlist's.
TEST_F(PlayableFilesTest, StepsOverBadFilesBothWays) {
  const std::string good = Path("good.mod"), junk = Path("junk.bin"), cut = Path("cut.mod"),
                    missing = Path("missing.mod");
  Playlist playlist({junk.c_str(), good.c_str(), cut.c_str(), missing.c_str(), good.c_str()});
  PlayableFiles files(playlist, setup, 0);
  EXPECT_EQ(Landed(files.OpenFromCurrent(), playlist), 1);
  EXPECT_EQ(Landed(files.OpenNext(), playlist), 4);
  EXPECT_EQ(Landed(files.OpenPrevious(), playlist), 1);
  // Nothing before it plays: the same file again, and no new report.
  EXPECT_EQ(Landed(files.OpenPrevious(), playlist), 1);
  EXPECT_EQ(Landed(files.OpenNext(), playlist), 4);
  EXPECT_EQ(Landed(files.OpenNext(), playlist), -1);
  EXPECT_EQ(files.Status(), 255);
  EXPECT_EQ(Printed(), "Skipping '" + junk + "':\nError: Unknown module type\n" + "Skipping '" +
                           cut + "':\nError: EOF while reading pattern data\n" + "Skipping '" +
                           missing + "':\nCan't open '" + missing + "'\n'" + missing +
                           "': No such file or directory\n");
}

TEST_F(PlayableFilesTest, StatusOfTheFirstFailure) {
  const std::string good = Path("good.mod"), junk = Path("junk.bin"), missing = Path("missing.mod");
  Playlist playlist({missing.c_str(), junk.c_str()});
  PlayableFiles files(playlist, setup, 0);
  EXPECT_EQ(Landed(files.OpenFromCurrent(), playlist), -1);
  EXPECT_EQ(files.Status(), 1);

  // A song the subsong is missing from: the message of a run of it alone.
  Playlist subsongs({good.c_str(), good.c_str()});
  PlayableFiles beyond(subsongs, setup, 1);
  EXPECT_EQ(Landed(beyond.OpenFromCurrent(), subsongs), -1);
  EXPECT_EQ(beyond.Status(), 255);
  EXPECT_NE(Printed().find("Error: There is no subsong 1: the module holds 1\n"),
            std::string::npos);

  // So is one that ends before --start or lacks --start-position.
  MixerSetup late = setup;
  late.startSeconds = 1000;
  PlayableFiles tooShort(subsongs, late, 0);
  EXPECT_EQ(Landed(tooShort.OpenFromCurrent(), subsongs), -1);
  EXPECT_EQ(tooShort.Status(), 255);
  EXPECT_NE(Printed().find("':\n'1000' is not a valid start time (the song lasts "),
            std::string::npos)
      << Printed();
  MixerSetup far = setup;
  far.startPosition = 5;
  PlayableFiles past(subsongs, far, 0);
  EXPECT_EQ(Landed(past.OpenFromCurrent(), subsongs), -1);
  EXPECT_NE(Printed().find("'5' is not a valid start position (the song has positions 0 to 0).\n"),
            std::string::npos);
  Playlist again({good.c_str(), good.c_str()});
  MixerSetup within = setup;
  within.startSeconds = 1;
  PlayableFiles fine(again, within, 0);
  EXPECT_EQ(Landed(fine.OpenFromCurrent(), again), 0);
}

// A single file is not tried: its load, for real, ends the run as before.
TEST_F(PlayableFilesTest, ASingleFileIsOpenedAsItIs) {
  const std::string junk = Path("junk.bin"), missing = Path("missing.mod");
  Playlist one({junk.c_str()});
  PlayableFiles files(one, setup, 0);
  std::FILE* file = files.OpenFromCurrent();
  EXPECT_NE(file, nullptr);
  if (file) std::fclose(file);
  EXPECT_EQ(files.Status(), 0);
  Playlist gone({missing.c_str()});
  PlayableFiles none(gone, setup, 0);
  EXPECT_EQ(none.OpenFromCurrent(), nullptr);
  EXPECT_EQ(none.Status(), 1);
  EXPECT_EQ(Printed(), "Can't open '" + missing + "'\n'" + missing +
                           "': No such file or directory\n");
}

}  // namespace
