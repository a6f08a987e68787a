#include "front/song_seek.h"

#include <ctime>

#include "front/song_duration.h"
#include "mixer/mixer_math.h"
#include "mixer/qdriver_mixer.h"
#include "module/qmodule.h"

namespace {

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The clock is read once every this many ticks.
constexpr int kTicksBetweenClocks = 4096;

uint32_t LastTickFrames(QDRIVER& driver) {
  return TickFrames(driver.mixingRate, static_cast<unsigned>(driver.GetTempo()));
}

}  // namespace

uint64_t SeekSong(QMODULE& song, QDRIVER_MIXER& driver, uint64_t frames) {
  const int silent = song.GetSilent();
  song.Stop();
  song.Start();
  song.SetSilent(1);
  const double deadline = Now() + kMaxSeekingSeconds;
  uint64_t done = 0;
  int ticks = 0;
  while (done < frames && !song.IsFinished()) {
    // The last tick runs aloud: the notes the silent ones asked to start
    // are started there, and stopped with the rest below, rather than at
    // the first tick after the target.
    const uint32_t length = LastTickFrames(driver);
    if (done + length >= frames) song.SetSilent(silent);
    song.Tick();
    if (song.IsFinished()) break;
    done += LastTickFrames(driver);
    if (++ticks % kTicksBetweenClocks == 0 && Now() > deadline) break;
  }
  song.SetSilent(silent);
  for (int voice = 0; voice < driver.voiceCount; ++voice) driver.StopVoice(voice);
  driver.DiscardTick();
  return done;
}

int64_t FramesToPosition(QMODULE& song, QDRIVER& driver, int position) {
  const int silent = song.GetSilent();
  song.SetSilent(1);
  song.Start();
  const uint64_t limit = uint64_t{driver.mixingRate} * (kMaxMeasuredTenths / 10);
  const double deadline = Now() + kMaxMeasuringSeconds;
  uint64_t frames = 0;
  int64_t found = -1;
  int ticks = 0;
  while (frames < limit) {
    song.Tick();
    if (song.IsFinished()) break;
    if (song.GetPosition() == position) {
      found = static_cast<int64_t>(frames);
      break;
    }
    frames += LastTickFrames(driver);
    if (++ticks % kTicksBetweenClocks == 0 && Now() > deadline) break;
  }
  song.Stop();
  song.SetSilent(silent);
  return found;
}
