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

std::vector<SUBSONG> FindSubsongs(QMODULE& song, QDRIVER& driver) {
  std::vector<SUBSONG> found;
  const int positions = song.GetNumPositions();
  std::vector<bool> reached(static_cast<size_t>(positions > 0 ? positions : 0), false);
  int start = 0;
  for (;;) {
    song.SetStartPosition(start);
    const int64_t frames = MeasureFrames(song, driver);
    found.push_back({start, frames});
    // A song that does not end tells nothing of where the next begins.
    if (frames < 0) break;
    for (int p = 0; p < positions; ++p)
      if (song.Reached(p)) reached[static_cast<size_t>(p)] = true;
    start = -1;
    for (int p = 0; p < positions && start < 0; ++p)
      if (!reached[static_cast<size_t>(p)] && !song.IsSeparator(p)) start = p;
    if (start < 0) break;
    reached[static_cast<size_t>(start)] = true;  // even where its song ends at once
  }
  song.SetStartPosition(0);
  return found;
}
