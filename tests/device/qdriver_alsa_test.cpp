/*
 * Runs the ALSA driver against a fake PCM and compares the exact lines the fake logs. A Rig joins
 * the two: the driver owns the fake, while the test keeps a pointer to set its answers before Init
 * or between calls. Most checks follow the same path, starting the driver, taking the log so far
 * with Since, acting, and taking the log again. Failures that end the process run as death tests,
 * in a process of their own.
 */
#include "device/qdriver_alsa.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "input/fatal.h"
#include "mixer/flags.h"
#include "tests/device/fake_alsa_calls.h"
#include "tests/device/ramp_voice.h"

namespace {

using Log = std::vector<std::string>;

// A driver over a fake PCM that the test keeps a hand on.
struct Rig {
  explicit Rig(unsigned mode = MODE_16BIT | MODE_STEREO, const std::string& pcm = "test") {
    // A setting left in the environment would change the buffer time that Init asks for, and with
    // it the expected "configure" lines.
    unsetenv("TARVEX_ALSA_BUFFER_MS");
    auto owned = std::make_unique<FakeAlsaCalls>();
    // Taken before the move below hands the fake to the driver; the pointer is good as long as the
    // driver lives.
    calls = owned.get();
    // Must agree with the mode, or the fake keeps the wrong number of bytes for each write: 4 for
    // 16-bit stereo, 1 for 8-bit mono.
    calls->frameBytes = (mode & MODE_16BIT ? 2 : 1) * (mode & MODE_STEREO ? 2 : 1);
    driver = std::make_unique<QDRIVER_ALSA>(pcm, std::move(owned));
    driver->modeFlags = static_cast<uint16_t>(mode);
    driver->mixingRate = 44100;
    driver->voiceCount = 1;
  }
  void Start() {
    driver->Init();
    driver->PlayStart();
  }
  // The calls made since the last look.
  Log Since() {
    // Copies the lines from the last mark to the end, then moves the mark, so no line is returned
    // twice.
    Log recent(calls->log.begin() + static_cast<long>(seen), calls->log.end());
    seen = calls->log.size();
    return recent;
  }

  FakeAlsaCalls* calls;
  std::unique_ptr<QDRIVER_ALSA> driver;
  size_t seen = 0;
};

// The mode decides the bits and channels asked for; the grant, which differs from the request
// here, decides the rate and block size used from then on.
TEST(QdriverAlsa, InitAsksForTheModeAndPlaysAtTheGrant) {
  struct ModeCase {
    unsigned mode;
    const char* request;
  };
  const ModeCase cases[] = {
      {MODE_16BIT | MODE_STEREO, "configure 16 2 22050 100000 25000"},
      {MODE_16BIT, "configure 16 1 22050 100000 25000"},
      {MODE_STEREO, "configure 8 2 22050 100000 25000"},
      {0, "configure 8 1 22050 100000 25000"},
  };
  for (const ModeCase& c : cases) {
    Rig rig(c.mode, "hw:1,0");
    rig.driver->mixingRate = 22050;
    rig.calls->grant = {48000, 1200, 4800, true};
    rig.Start();
    EXPECT_EQ(rig.Since(), (Log{"open hw:1,0", c.request})) << "mode " << c.mode;
    // The PCM's rate times the ticks, a period is one block.
    EXPECT_EQ(rig.driver->mixingRate, 48000u);
    // 48000 frames a second at 50 ticks a second; the requested 22050 would have given 441.
    EXPECT_EQ(rig.driver->TickLength(), 960u);
    EXPECT_EQ(rig.driver->BlockFrames(), 1200u);
    rig.driver->Update();
    rig.driver->UpdatePartial(100);
    rig.driver->UpdatePartial(5000);  // never more than a block
    EXPECT_EQ(rig.Since(), (Log{"write 1200", "write 100", "write 1200"}));
    // The three writes add up to 1200 + 100 + 1200 frames, the request for 5000 having been cut to
    // one block.
    EXPECT_EQ(rig.calls->written.size(), 2500u * rig.calls->frameBytes);
    rig.driver->Exit();
    EXPECT_EQ(rig.Since(), (Log{"drain", "close"}));
  }
}

TEST(QdriverAlsa, BufferTimeComesFromTheEnvironment) {
  struct BufferCase {
    const char* text;
    unsigned milliseconds;
    bool warned;  // out of range: the default is used, and said so
  };
  // Both ends of the range are accepted and the values just beyond them are not. "250ms" counts as
  // 250, while a text that is set but empty is warned about, unlike a missing one.
  const BufferCase cases[] = {{nullptr, 100, false}, {"10", 10, false},   {"2000", 2000, false},
                              {"9", 100, true},      {"2001", 100, true}, {"250ms", 250, false},
                              {"", 100, true},       {"-50", 100, true}};
  for (const BufferCase& c : cases) {
    std::string warnings;
    EXPECT_EQ(AlsaBufferMilliseconds(c.text, &warnings), c.milliseconds)
        << (c.text ? c.text : "unset");
    EXPECT_EQ(warnings, c.warned ? std::string("Warning: TARVEX_ALSA_BUFFER_MS=") + c.text +
                                       " is outside 10..2000; using 100\n"
                                 : "")
        << (c.text ? c.text : "unset");
  }
  // Four periods to the buffer.
  Rig rig;
  // Set after the Rig is built, because its constructor clears the variable, and before Init,
  // which reads it.
  setenv("TARVEX_ALSA_BUFFER_MS", "400", 1);
  ::testing::internal::CaptureStderr();
  rig.driver->Init();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The request is in microseconds: 400 ms is a buffer of 400000, and a quarter of that is the
  // period of 100000.
  EXPECT_EQ(rig.calls->log.at(1), "configure 16 2 44100 400000 100000");
  rig.driver->Exit();
  // Out of range, on the standard error of the run.
  Rig outside;
  setenv("TARVEX_ALSA_BUFFER_MS", "5000", 1);
  ::testing::internal::CaptureStderr();
  outside.driver->Init();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning: TARVEX_ALSA_BUFFER_MS=5000 is outside 10..2000; using 100\n");
  unsetenv("TARVEX_ALSA_BUFFER_MS");
  EXPECT_EQ(outside.calls->log.at(1), "configure 16 2 44100 100000 25000");
  outside.driver->Exit();
}

TEST(QdriverAlsa, BlocksStayWithinBoundsWhateverThePeriod) {
  struct PeriodCase {
    unsigned long period;
    uint32_t block;
  };
  // The period is used as the block when it lies in 16..16384; a period of 1 is raised to 16, and
  // one of 1048576 is cut to 16384.
  const PeriodCase cases[] = {{1, 16}, {16, 16}, {1102, 1102}, {16384, 16384}, {1u << 20, 16384}};
  for (const PeriodCase& c : cases) {
    Rig rig;
    rig.calls->grant.periodFrames = c.period;
    rig.Start();
    EXPECT_EQ(rig.driver->BlockFrames(), c.block) << c.period;
    rig.driver->Exit();
  }
}

// Each failure ends the process with one line naming the PCM and ALSA's
// reason (and the step the PCM refused).
TEST(QdriverAlsaDeathTest, FailuresNameTheDeviceAndTheReason) {
  struct FailureCase {
    const char* what;
    int openResult;
    int configureResult;
    ALSA_GRANT grant;
    const char* expected;
  };
  // The last two rows let Configure succeed but grant a rate or a period of 0, which must end the
  // run just like a refused call.
  const FailureCase cases[] = {
      {"open", -ENOENT, 0, {44100, 1102, 4410, true},
       "Error: Cannot open ALSA device 'test': No such file or directory\n"},
      {"configure", 0, -EINVAL, {44100, 1102, 4410, true},
       "Error: Cannot configure ALSA device 'test' \\(rate\\): Invalid argument\n"},
      {"no rate", 0, 0, {0, 1102, 4410, true},
       "Error: Cannot configure ALSA device 'test' \\(rate\\): Invalid argument\n"},
      {"no period", 0, 0, {44100, 0, 4410, true},
       "Error: Cannot configure ALSA device 'test' \\(period size\\): Invalid argument\n"},
  };
  for (const FailureCase& c : cases) {
    auto run = [&c] {
      SetMessageStream(stderr);
      Rig rig;
      rig.calls->openResult = c.openResult;
      rig.calls->configureResult = c.configureResult;
      rig.calls->grant = c.grant;
      rig.driver->Init();
      // Reached if Init returns; the exit code 0 then fails the check for 255.
      std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), "^" + std::string(c.expected) + "$")
        << c.what;
  }
}

TEST(QdriverAlsaDeathTest, AWriteErrorThatCannotBeRecoveredEndsThePlay) {
  auto run = [] {
    SetMessageStream(stderr);
    Rig rig;
    // The write fails and so does the recovery, which leaves the driver no way to go on.
    rig.calls->writeScript = {-ENODEV};
    rig.calls->recoverResult = -ENODEV;
    rig.Start();
    rig.driver->Update();
    std::exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255),
              "^Error: ALSA device 'test' failed: No such device\n$");
}

// After an underrun or a short write the block goes on where it stopped:
// the PCM receives exactly what an undisturbed PCM does.
TEST(QdriverAlsa, UnderrunsAndShortWritesLoseNothing) {
  Rig steady;
  steady.Start();
  RampVoice steadySound(*steady.driver);
  Rig disturbed;
  // Trace for a block of 1102: the first write fails and is recovered, the second takes 500, the
  // third asks for the remaining 602, fails and is recovered, and the fourth takes all 602 since
  // the script is used up.
  disturbed.calls->writeScript = {-EPIPE, 500, -ESTRPIPE};
  disturbed.Start();
  RampVoice disturbedSound(*disturbed.driver);
  // Moves the mark past the open and configure lines, so the next look shows writes and recoveries
  // alone.
  disturbed.Since();
  for (Rig* rig : {&steady, &disturbed}) {
    rig->driver->Update();
    rig->driver->UpdatePartial(300);
  }
  EXPECT_EQ(disturbed.Since(), (Log{"write 1102", "recover -32", "write 1102", "write 602",
                                     "recover -86", "write 602", "write 300"}));
  // 1102 frames of the full block and 300 of the partial one, at 4 bytes a frame.
  EXPECT_EQ(disturbed.calls->written.size(), 1402u * 4);
  EXPECT_EQ(disturbed.calls->written, steady.calls->written);
  // A PCM that takes nothing loses the rest of that block, not the play.
  disturbed.calls->writeScript = {0};
  // This block meets the 0 and is given up after one write; the next Update must ask for a full
  // 1102 again, not for a remainder.
  disturbed.driver->Update();
  disturbed.driver->Update();
  EXPECT_EQ(disturbed.Since(), (Log{"write 1102", "write 1102"}));
  steady.driver->Exit();
  disturbed.driver->Exit();
}

TEST(QdriverAlsa, APcmThatKeepsFailingCannotHoldTheCaller) {
  Rig rig;
  // Far more failures than the driver may try. Each recovery reports success, so it is the limit
  // on attempts that must end the loop.
  rig.calls->writeScript = std::deque<long>(100, -EPIPE);
  rig.Start();
  rig.Since();
  rig.driver->Update();
  Log calls = rig.Since();
  EXPECT_EQ(calls.size(), 10u);  // five writes, each recovered
  EXPECT_EQ(calls.back(), "recover -32");
  rig.driver->Exit();
}

TEST(QdriverAlsa, DropDiscardsAndStaysWritable) {
  Rig rig;
  rig.Start();
  rig.Since();
  // After a drop the PCM has to be prepared before it takes frames again, so the log must show
  // "prepare" ahead of the next write.
  rig.driver->Drop();
  rig.driver->Update();
  rig.driver->Exit();
  EXPECT_EQ(rig.Since(), (Log{"drop", "prepare", "write 1102", "drain", "close"}));
  // Closed: nothing is left to act on.
  rig.driver->Drop();
  rig.driver->Pause(true);
  EXPECT_TRUE(rig.Since().empty());
}

TEST(QdriverAlsa, PauseHoldsThePcmOrDropsWhatItHolds) {
  struct PauseCase {
    const char* what;
    bool canPause;
    int pauseResult;
    Log pause;
    Log resume;
  };
  // The expected resume follows from what the pause really did: a held PCM is released with "pause
  // 0", a dropped one is prepared anew. A refused pause takes the second path although the grant
  // promised pausing.
  const PauseCase cases[] = {
      {"pausable", true, 0, {"pause 1"}, {"pause 0"}},
      {"not pausable", false, 0, {"drop"}, {"prepare"}},
      {"pause refused", true, -EBADFD, {"pause 1", "drop"}, {"prepare"}},
  };
  for (const PauseCase& c : cases) {
    Rig rig;
    rig.calls->grant.canPause = c.canPause;
    rig.calls->pauseResult = c.pauseResult;
    rig.Start();
    rig.Since();
    rig.driver->Pause(true);
    // The repeated call must add nothing to the log; the same goes for the second resume below.
    rig.driver->Pause(true);
    EXPECT_EQ(rig.Since(), c.pause) << c.what;
    rig.driver->Pause(false);
    rig.driver->Pause(false);
    EXPECT_EQ(rig.Since(), c.resume) << c.what;
    rig.driver->Exit();
  }
}

TEST(QdriverAlsa, AResumeTheStreamRefusesStartsAfresh) {
  Rig rig;
  rig.Start();
  rig.driver->Pause(true);
  // Set after the pause has succeeded, so that the resume alone is refused.
  rig.calls->pauseResult = -EIO;
  rig.Since();
  rig.driver->Pause(false);
  EXPECT_EQ(rig.Since(), (Log{"pause 0", "drop", "prepare"}));
  rig.driver->Exit();
}

// A paused PCM would never drain: quitting while paused drops instead.
TEST(QdriverAlsa, ExitWhilePausedDoesNotDrain) {
  Rig rig;
  rig.Start();
  rig.driver->Pause(true);
  rig.Since();
  rig.driver->Exit();
  EXPECT_EQ(rig.Since(), (Log{"drop", "close"}));
}

}  // namespace
