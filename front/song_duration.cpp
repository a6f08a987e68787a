#include "front/song_duration.h"

#include <ctime>

#include "mixer/mixer_math.h"
#include "mixer/qdriver.h"
#include "module/qmodule.h"

namespace {
double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
}  // namespace

int64_t MeasureFrames(QMODULE& song, QDRIVER& driver) {
  const uint32_t mixingRate = driver.mixingRate;
  int loop = song.GetLoop();
  int silent = song.GetSilent();
  song.SetLoop(0);
  song.SetSilent(1);
  song.Start();
  const uint64_t limit = uint64_t{mixingRate} * (kMaxMeasuredTenths / 10);
  const double deadline = Now() + kMaxMeasuringSeconds;
  uint64_t frames = 0;
  int ticks = 0;
  bool ended = false;
  // Tick by tick as a render goes, without mixing: a tick lasts what the
  // tempo it leaves says, and the tick that finishes the song plays nothing.
  while (frames < limit) {
    song.Tick();
    if (song.IsFinished()) {
      ended = true;
      break;
    }
    frames += TickFrames(mixingRate, static_cast<unsigned>(driver.GetTempo()));
    if (++ticks % 4096 == 0 && Now() > deadline) break;
  }
  song.Stop();
  song.SetSilent(silent);
  song.SetLoop(loop);
  return ended ? static_cast<int64_t>(frames) : -1;
}

int MeasureDuration(QMODULE& song, QDRIVER& driver) {
  const int64_t frames = MeasureFrames(song, driver);
  if (frames < 0 || driver.mixingRate == 0) return -1;
  return static_cast<int>(frames * 10 / driver.mixingRate);
}
