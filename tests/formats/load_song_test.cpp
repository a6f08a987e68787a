// LoadSongInto: the song comes with its format, and the driver is left
// ready to play it: the song's voice count, the format's amplification and
// ticks that reach the song. A stream no format takes leaves the driver be.
#include "formats/load_song.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/qinput_memory.h"
#include "tests/support/busy_songs.h"
#include "tests/support/recording_driver.h"
#include "tests/support/xm_builder.h"

namespace {

std::vector<uint8_t> SixChannelXm() {
  XmSongPlan plan;
  plan.channels = 6;
  plan.patterns[0].notes = {{.row = 0, .channel = 0, .note = XmNote(4, 0), .instrument = 1}};
  return BuildXm(plan).bytes;
}

// A driver whose settings the load must replace.
RecordingDriver UnloadedDriver() {
  RecordingDriver driver(99);
  driver.amplification = 1;
  driver.gainVoices = 7;
  return driver;
}

TEST(LoadSongInto, SetsUpTheDriverForTheFormatThatTookTheSong) {
  struct Case {
    const char* format;
    std::vector<uint8_t> file;
    int voices;
    int amplification;
    PlayStyle style = PlayStyle::kPlayer;
    int gainVoices = 0;
  };
  const Case cases[] = {
      {"IT", BusyIt(false, 1), 32, 200},
      // Impulse Tracker's new-note actions keep more notes sounding than the
      // song has channels; the song still counts its 32, and the gain is
      // that of 32 voices.
      {"IT", BusyIt(false, 1), 256, 200, PlayStyle::kAccurate, 32},
      {"XM", SixChannelXm(), 6, 100},
      {"S3M", BusyS3m(false, 1), 16, 100},
      {"MOD", BusyMod(8, "8CHN", 1), 8, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    RecordingDriver driver = UnloadedDriver();
    QINPUT_MEMORY stream(c.file.data(), c.file.size());
    LoadedSong loaded = LoadSongInto(driver, stream, c.style);
    ASSERT_NE(loaded.song, nullptr);
    ASSERT_NE(loaded.format, nullptr);
    EXPECT_STREQ(loaded.format->name, c.format);
    EXPECT_EQ(driver.voiceCount, c.voices);
    EXPECT_EQ(driver.amplification, c.amplification);
    EXPECT_EQ(driver.gainVoices, c.gainVoices);
    EXPECT_EQ(loaded.song->GetNumChannels(), c.voices == 256 ? 32 : c.voices);
    // The driver's tick plays the song's first row, whose notes start voices.
    loaded.song->Start();
    driver.ClearLog();
    driver.Update();
    EXPECT_FALSE(driver.Lines("StartVoice").empty());
    loaded.song->Stop();
  }
}

TEST(LoadSongInto, AStreamNoFormatTakesLeavesTheDriverAsItWas) {
  const std::vector<uint8_t> mod = BusyMod(4, "M.K.", 1);
  const std::string junk = "this is no module at all";
  struct Case {
    const char* what;
    const void* data;
    std::size_t size;
    std::span<const RegisteredFormat> formats;
  };
  const Case cases[] = {
      {"junk", junk.data(), junk.size(), FormatRegistry},
      {"a MOD with IT alone asked", mod.data(), mod.size(), {&FormatRegistry[0], 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingDriver driver = UnloadedDriver();
    QINPUT_MEMORY stream(c.data, c.size);
    LoadedSong loaded = LoadSongInto(driver, stream, PlayStyle::kPlayer, c.formats);
    EXPECT_EQ(loaded.song, nullptr);
    EXPECT_EQ(loaded.format, nullptr);
    EXPECT_EQ(driver.voiceCount, 99);
    EXPECT_EQ(driver.amplification, 1);
    EXPECT_EQ(driver.tickHook, nullptr);
    EXPECT_TRUE(driver.log.empty());
  }
}

}  // namespace
