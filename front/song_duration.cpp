/*
 * Runs the song silently and unlooped through the mixer until it finishes or a limit is reached,
 * then stops it and puts the saved settings back.
 */
#include "front/song_duration.h"

#include <ctime>

#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"
#include "module/qmodule.h"

namespace {
double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
}  // namespace

int MeasureDuration(QMODULE& song, QDRIVER_MIXER& driver) {
  uint16_t mode = driver.modeFlags;
  int loop = song.GetLoop();
  int silent = song.GetSilent();
  driver.modeFlags = static_cast<uint16_t>(mode | MODE_MEASURE);
  song.SetLoop(0);
  song.SetSilent(1);
  driver.PlayStart();
  song.Start();
  double deadline = Now() + kMaxMeasuringSeconds;
  int steps = 0;
  while (!song.IsFinished() && song.GetPlayTime() < kMaxMeasuredTenths) {
    // The mixer's own Update: measure mode, no output.
    driver.QDRIVER_MIXER::Update();
    // The clock is read only on every 256th step, so the wall limit can be overrun slightly.
    if (++steps % 256 == 0 && Now() > deadline) break;
  }
  // A song that finishes on the very step that reaches a limit still counts.
  int tenths = song.IsFinished() ? song.GetPlayTime() : -1;
  song.Stop();
  driver.PlayStop();
  song.SetSilent(silent);
  song.SetLoop(loop);
  driver.modeFlags = mode;
  return tenths;
}
