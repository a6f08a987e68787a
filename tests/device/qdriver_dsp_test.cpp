#include "device/qdriver_dsp.h"

#include <gtest/gtest.h>
#include <linux/soundcard.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "input/fatal.h"
#include "mixer/flags.h"
#include "tests/device/fake_device_calls.h"

namespace {

using Log = std::vector<std::string>;

int ticks = 0;
void CountTick(void*) { ++ticks; }

class QdriverDspTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With both variables unset the fragment word is the default 262161, which the expected logs
    // spell out.
    unsetenv("QV_FRAGSIZE");
    unsetenv("QV_NUMFRAGS");
    ticks = 0;
  }

  void Configure(unsigned mode, uint32_t rate = 44100) {
    driver.modeFlags = static_cast<uint16_t>(mode);
    driver.mixingRate = rate;
    driver.voiceCount = 4;
    driver.tickHook = CountTick;
  }

  // Declared before the driver, which is built on it: members are destroyed in reverse order, so
  // the fake outlives the driver.
  FakeDeviceCalls calls;
  QDRIVER_DSP driver{calls};
};

TEST_F(QdriverDspTest, InitMakesTheRequestsInOrderForEveryMode) {
  struct ModeCase {
    unsigned mode;
    const char* format;
    const char* stereo;
  };
  const ModeCase cases[] = {
      {MODE_16BIT | MODE_STEREO, "16", "1"},
      {MODE_16BIT, "16", "0"},
      {MODE_STEREO, "8", "1"},
      {0, "8", "0"},
  };
  for (const ModeCase& c : cases) {
    FakeDeviceCalls modeCalls;
    QDRIVER_DSP modeDriver(modeCalls);
    modeDriver.modeFlags = static_cast<uint16_t>(c.mode);
    modeDriver.mixingRate = 22050;
    modeDriver.Init();
    // 262161 is 4 * 65536 + 17, four fragments of 2 to the 17th bytes. GETBLKSIZE shows the same
    // number because its argument still holds that word when the request is made. The leading 5 is
    // the descriptor the fake's open returned.
    EXPECT_EQ(modeCalls.log, (Log{"open /dev/dsp", "5 SETFRAGMENT 262161",
                                  std::string("5 SETFMT ") + c.format,
                                  std::string("5 STEREO ") + c.stereo, "5 SPEED 22050",
                                  "5 GETBLKSIZE 262161"}))
        << "mode " << c.mode;
    modeDriver.Exit();
    EXPECT_EQ(modeCalls.log.back(), "5 close");
  }
}

TEST_F(QdriverDspTest, FragmentWordComesFromTheEnvironment) {
  setenv("QV_FRAGSIZE", "12", 1);
  setenv("QV_NUMFRAGS", "255", 1);
  Configure(MODE_16BIT | MODE_STEREO);
  ::testing::internal::CaptureStderr();
  driver.Init();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(calls.log[1], "5 SETFRAGMENT " + std::to_string(255 * 65536 + 12));
  driver.Exit();
  // A setting out of range is said on the run's standard error.
  setenv("QV_NUMFRAGS", "300", 1);
  calls.log.clear();
  ::testing::internal::CaptureStderr();
  driver.Init();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning: QV_NUMFRAGS=300 is outside 2..255; using 4\n");
  EXPECT_EQ(calls.log.at(1), "5 SETFRAGMENT " + std::to_string(4 * 65536 + 12));
  driver.Exit();
  unsetenv("QV_FRAGSIZE");
  unsetenv("QV_NUMFRAGS");
}

// Each failure ends the process with its message, and the device's name
// and the system's reason where a call failed; the requests after a refused
// one are never made, which the echoed log shows.
TEST(QdriverDspDeathTest, EveryFailureEndsWithItsMessage) {
  struct FailureCase {
    bool openFails;
    const char* refused;
    int answeredRate;
    const char* expected;
  };
  const std::string opened = "open /dev/dsp\n";
  const std::string fragment = "5 SETFRAGMENT 262161\n";
  const std::string format = "Error: Device can't play sound in this format\n";
  const std::string invalid = "'/dev/dsp': Invalid argument\n";
  const FailureCase cases[] = {
      // The advice names another way to play, on a line of its own.
      {true, "", 0,
       "Error: Cannot open sounddevice\n'/dev/dsp': No such file or directory\n"
       "[^\n]*'-o FILE'[^\n]*\n"},
      {false, "SETFRAGMENT", 0, "Error: Buffer fragment failed\n"},
      {false, "SETFMT", 0, "5 SETFMT 16\n"},
      {false, "STEREO", 0, "5 SETFMT 16\n5 STEREO 1\n"},
      {false, "SPEED", 0, "5 SETFMT 16\n5 STEREO 1\n5 SPEED 44100\n"},
      // Refused by its answer, not by the call: no reason to give.
      {false, "", -8000, "5 SETFMT 16\n5 STEREO 1\n5 SPEED 44100\n"},
  };
  unsetenv("QV_FRAGSIZE");
  unsetenv("QV_NUMFRAGS");
  for (const FailureCase& c : cases) {
    std::string expected = opened;
    if (c.openFails)
      expected += c.expected;
    else if (std::string(c.refused) == "SETFRAGMENT")
      expected += fragment + c.expected + invalid;
    else
      expected += fragment + c.expected + format + (*c.refused ? invalid : "");
    auto run = [&c] {
      SetMessageStream(stderr);
      FakeDeviceCalls calls;
      calls.echo = true;
      calls.openResult = c.openFails ? -1 : 5;
      if (*c.refused) calls.refused.insert(c.refused);
      calls.answeredRate = c.answeredRate;
      QDRIVER_DSP driver(calls);
      driver.modeFlags = MODE_16BIT | MODE_STEREO;
      driver.Init();
      std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), "^" + expected + "$")
        << (c.openFails ? "open" : c.refused);
  }
}

TEST_F(QdriverDspTest, AnsweredRateReplacesTheMixingRate) {
  calls.answeredRate = 48000;
  Configure(MODE_16BIT | MODE_STEREO, 44100);
  driver.Init();
  // The mixer has to run at the rate the device really plays, or the pitch and tempo would be off.
  EXPECT_EQ(driver.mixingRate, 48000u);
  driver.PlayStart();
  driver.SetTempo(125);
  EXPECT_EQ(driver.TickLength(), 960u);  // 48000 * 125 / (125 * 50)
  driver.Exit();
}

TEST_F(QdriverDspTest, EachUpdateMixesAndWritesOneWholeBlock) {
  calls.blockSize = 65536;
  Configure(MODE_16BIT | MODE_STEREO);
  driver.Init();
  driver.PlayStart();
  driver.SetTempo(125);
  // 65536 bytes at 4 bytes a frame.
  EXPECT_EQ(driver.BlockFrames(), 16384u);
  driver.Update();
  EXPECT_EQ(calls.log.back(), "5 write 65536");
  // 16384 frames at 882 frames a tick: ticks start at 0, 882, ..., 15876.
  EXPECT_EQ(ticks, 19);
  // The 19th tick ends at frame 16758, so 374 of its frames are left for the next block.
  EXPECT_EQ(driver.TickRemaining(), 19u * 882 - 16384);
  driver.UpdatePartial(100);
  // A partial block is written at its own length, 100 frames of 4 bytes, and not padded to the
  // block size.
  EXPECT_EQ(calls.log.back(), "5 write 400");
  driver.Exit();
}

TEST_F(QdriverDspTest, UnusableBlockSizesAreMended) {
  struct BlockCase {
    unsigned mode;
    int reported;
    bool refused;
    int used;
  };
  // A size is rounded down to whole frames: with 4-byte frames 65537 and 65538 both become 65536,
  // with 2-byte frames 4097 becomes 4096, and with 1-byte frames 4097 stays. The 3 bytes hold no
  // whole 4-byte frame, so like zero, a negative size and a refused request they lead to the
  // fallback.
  const BlockCase cases[] = {
      {MODE_16BIT | MODE_STEREO, 65537, false, 65536},
      {MODE_16BIT | MODE_STEREO, 65538, false, 65536},
      {MODE_16BIT, 4097, false, 4096},
      {0, 4097, false, 4097},
      {MODE_16BIT | MODE_STEREO, 3, false, kFallbackBlockBytes},
      {MODE_16BIT | MODE_STEREO, 0, false, kFallbackBlockBytes},
      {MODE_STEREO, -2, false, kFallbackBlockBytes},
      {MODE_16BIT | MODE_STEREO, 65536, true, kFallbackBlockBytes},
  };
  for (const BlockCase& c : cases) {
    FakeDeviceCalls blockCalls;
    blockCalls.blockSize = c.reported;
    if (c.refused) blockCalls.refused.insert("GETBLKSIZE");
    QDRIVER_DSP blockDriver(blockCalls);
    blockDriver.modeFlags = static_cast<uint16_t>(c.mode);
    blockDriver.Init();
    EXPECT_EQ(blockDriver.BlockSize(), c.used) << c.reported << (c.refused ? " refused" : "");
    blockDriver.PlayStart();
    blockDriver.Update();
    // The mended size must also be what is written, not just what BlockSize reports.
    EXPECT_EQ(blockCalls.log.back(), "5 write " + std::to_string(c.used));
    blockDriver.Exit();
  }
}

TEST_F(QdriverDspTest, DropResetsTheDeviceAndPauseStopsItsOutput) {
  Configure(MODE_16BIT | MODE_STEREO);
  driver.Init();
  driver.PlayStart();
  // Marks the end of the setup lines, so that the comparison covers just what follows.
  size_t before = calls.log.size();
  driver.Pause(true);
  driver.Pause(true);  // already paused: nothing more
  driver.Pause(false);
  driver.Pause(false);
  driver.Drop();
  EXPECT_EQ(Log(calls.log.begin() + static_cast<long>(before), calls.log.end()),
            (Log{"5 SETTRIGGER 0", "5 SETTRIGGER " + std::to_string(PCM_ENABLE_OUTPUT),
                 "5 RESET 0"}));
  driver.Exit();
  // Without a device there is nothing to act on.
  before = calls.log.size();
  // After Exit the driver must not send requests to a descriptor it has closed.
  driver.Drop();
  driver.Pause(true);
  EXPECT_EQ(calls.log.size(), before);
}

// A device that cannot stop by trigger still goes quiet at once: it drops
// what it holds, and nothing is asked of it on resume.
TEST_F(QdriverDspTest, PauseWithoutTriggerDropsWhatTheDeviceHolds) {
  // The fake logs the trigger request before refusing it, which is why it still shows in the
  // expected lines ahead of the reset.
  calls.refused.insert("SETTRIGGER");
  Configure(MODE_16BIT | MODE_STEREO);
  driver.Init();
  size_t before = calls.log.size();
  driver.Pause(true);
  // Adds no line: the reset has already left the device ready for the next write.
  driver.Pause(false);
  EXPECT_EQ(Log(calls.log.begin() + static_cast<long>(before), calls.log.end()),
            (Log{"5 SETTRIGGER 0", "5 RESET 0"}));
  driver.Exit();
}

// Room is counted in bytes of the output's frames; a device that cannot
// tell always has room, so the caller just writes and waits in the write.
TEST_F(QdriverDspTest, HasRoomForCountsTheDevicesFreeBytesInFrames) {
  Configure(MODE_16BIT | MODE_STEREO);
  driver.Init();
  calls.outputSpace = 4000;
  // 1000 frames of 4 bytes fill the 4000 free bytes exactly, which is enough; 1001 would need
  // 4004.
  EXPECT_TRUE(driver.HasRoomFor(1000));
  EXPECT_FALSE(driver.HasRoomFor(1001));
  calls.outputSpace = -1;
  EXPECT_TRUE(driver.HasRoomFor(1u << 20));
  driver.Exit();
  // Zero would mean a full device if the driver still asked, so a true answer shows that it does
  // not depend on the space once closed.
  calls.outputSpace = 0;
  EXPECT_TRUE(driver.HasRoomFor(1));  // closed: nothing to wait for
}

}  // namespace
