// The ALSA driver through libasound itself, into ALSA's file plugin: what
// the PCM receives is what the WAV writer renders of the same sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "device/qdriver_alsa.h"
#include "device/qdriver_wav.h"
#include "input/fatal.h"
#include "mixer/flags.h"
#include "tests/device/ramp_voice.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

class AlsaFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read when the first PCM of the process opens.
    setenv("ALSA_CONFIG_PATH", TARVEX_ALSA_TEST_CONF, 1);
    unsetenv("TARVEX_ALSA_BUFFER_MS");
    std::string base = ::testing::TempDir() + "alsa_file_" + std::to_string(getpid());
    capture = base + ".raw";
    reference = base + ".ref";
    setenv("TARVEX_ALSA_CAPTURE", capture.c_str(), 1);
  }
  void TearDown() override {
    std::remove(capture.c_str());
    std::remove(reference.c_str());
  }

  std::string capture;
  std::string reference;
};

template <class DRIVER>
void Configure(DRIVER& driver, unsigned mode, uint32_t rate) {
  driver.modeFlags = static_cast<uint16_t>(mode);
  driver.mixingRate = rate;
  driver.voiceCount = 1;
}

TEST_F(AlsaFileTest, ThePcmReceivesWhatTheWavWriterRenders) {
  struct ModeCase {
    unsigned mode;
    uint32_t rate;
  };
  const ModeCase cases[] = {
      {MODE_16BIT | MODE_STEREO, 44100}, {MODE_16BIT, 22050}, {MODE_STEREO, 8000}, {0, 11025}};
  for (const ModeCase& c : cases) {
    QDRIVER_ALSA alsa("default", NewSystemAlsaCalls());
    Configure(alsa, c.mode, c.rate);
    alsa.Init();
    alsa.PlayStart();
    ASSERT_EQ(alsa.mixingRate, c.rate);
    // About 100 ms are buffered, in whole periods of about 25 ms.
    const ALSA_GRANT& grant = alsa.Grant();
    EXPECT_LE(grant.bufferFrames, c.rate / 10 + c.rate / 100) << "mode " << c.mode;
    EXPECT_GE(grant.bufferFrames, 2 * grant.periodFrames) << "mode " << c.mode;
    EXPECT_EQ(alsa.BlockFrames(), grant.periodFrames);
    uint32_t frames = 0;
    {
      RampVoice sound(alsa);
      for (int i = 0; i < 7; i++) alsa.Update();
      alsa.UpdatePartial(123);
      frames = 7 * alsa.BlockFrames() + 123;
      alsa.PlayStop();
      alsa.Exit();
    }

    QDRIVER_WAV wav(reference.c_str(), true);
    Configure(wav, c.mode, c.rate);
    wav.Init();
    wav.PlayStart();
    {
      RampVoice sound(wav);
      wav.Render(frames);
      wav.PlayStop();
      wav.Exit();
    }
    std::vector<uint8_t> received = ReadAll(capture);
    std::vector<uint8_t> rendered = ReadAll(reference);
    ASSERT_EQ(received.size(), wav.FramesToBytes(frames)) << "mode " << c.mode;
    EXPECT_TRUE(received == rendered) << "mode " << c.mode;
  }
}

// Dropped and paused, the PCM still takes the blocks that follow.
TEST_F(AlsaFileTest, WritingGoesOnAfterDropAndPause) {
  QDRIVER_ALSA alsa("default", NewSystemAlsaCalls());
  Configure(alsa, MODE_16BIT | MODE_STEREO, 44100);
  alsa.Init();
  alsa.PlayStart();
  alsa.Update();
  alsa.Drop();
  alsa.Update();
  alsa.Pause(true);
  alsa.Pause(false);
  alsa.Update();
  alsa.Exit();
  EXPECT_GE(ReadAll(capture).size(), alsa.FramesToBytes(alsa.BlockFrames()));
}

TEST_F(AlsaFileTest, AnUnknownPcmEndsWithAlsasReason) {
  auto run = [] {
    SetMessageStream(stderr);
    QDRIVER_ALSA alsa("tarvex_no_such_pcm", NewSystemAlsaCalls());
    Configure(alsa, MODE_16BIT | MODE_STEREO, 44100);
    alsa.Init();
    std::exit(0);
  };
  // ALSA's own diagnostics are kept quiet: one line says it all.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255),
              "^Error: Cannot open ALSA device 'tarvex_no_such_pcm': No such file or directory\n$");
}

// The library is opened with the first PCM: one that cannot be loaded is
// the reason the device does not open.
TEST_F(AlsaFileTest, ALibraryThatCannotBeLoadedIsTheReason) {
  auto run = [] {
    SetMessageStream(stderr);
    QDRIVER_ALSA alsa("default", NewSystemAlsaCalls("libtarvex-none.so.2"));
    Configure(alsa, MODE_16BIT | MODE_STEREO, 44100);
    alsa.Init();
    std::exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255),
              "^Error: Cannot open ALSA device 'default': libtarvex-none.so.2 could not be "
              "loaded: libtarvex-none.so.2: cannot open shared object file: No such file or "
              "directory\n$");
}

}  // namespace
