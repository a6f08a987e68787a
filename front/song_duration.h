// How long a song plays once through (with its repeats), found by running
// its ticks silently, without mixing, before playback starts.
#pragma once

#include <cstdint>
#include <vector>

class QMODULE;
class QDRIVER;

// Song time and wall time a measurement may take at most.
constexpr int kMaxMeasuredTenths = 4 * 60 * 60 * 10;
constexpr double kMaxMeasuringSeconds = 2.0;

// The frames a render of the song at the driver's rate holds, or -1 when it does
// not end within the bounds. The song must be loaded on `driver` and not
// started; its flags are as before afterwards, and it is stopped.
int64_t MeasureFrames(QMODULE& song, QDRIVER& driver);
// The same in tenths of a second, rounded down.
int MeasureDuration(QMODULE& song, QDRIVER& driver);

// One song of a module that holds several in its order list.
struct SUBSONG {
  int start;       // order position
  int64_t frames;  // as MeasureFrames gives it
};
// The module's songs: the first from position 0; after each, the first
// position that no earlier song reached, skipping separator marks, starts
// the next. Leaves the song set to start at position 0.
std::vector<SUBSONG> FindSubsongs(QMODULE& song, QDRIVER& driver);
