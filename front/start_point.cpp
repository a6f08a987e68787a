#include "front/start_point.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "front/options.h"
#include "front/song_duration.h"
#include "front/song_info.h"
#include "front/song_seek.h"
#include "mixer/qdriver_mixer.h"
#include "module/qmodule.h"

namespace {

// As the option errors end: the message on standard error, status 255.
[[noreturn]] void Refuse(const char* message) {
  std::fputs(message, stderr);
  std::fflush(nullptr);
  std::exit(-1);
}

uint64_t TimeFrames(QMODULE& song, QDRIVER_MIXER& driver, double seconds) {
  const double wanted = std::round(seconds * driver.mixingRate);
  const int64_t length = MeasureFrames(song, driver);
  // A song too long to measure is taken at its word; the seek stops at its
  // own bound.
  if (length >= 0 && wanted >= static_cast<double>(length) && wanted > 0) {
    char message[200];
    std::snprintf(message, sizeof message, "'%g' is not a valid start time (the song lasts %s).\n",
                  seconds,
                  FormatDuration(static_cast<int>(length * 10 / driver.mixingRate)).c_str());
    Refuse(message);
  }
  return wanted >= 0x1p62 ? (1ull << 62) : static_cast<uint64_t>(wanted);
}

uint64_t PositionFrames(QMODULE& song, QDRIVER_MIXER& driver, int position) {
  const int positions = song.GetNumPositions();
  if (position >= positions) {
    char message[200];
    std::snprintf(message, sizeof message,
                  "'%d' is not a valid start position (the song has positions 0 to %d).\n",
                  position, positions - 1);
    Refuse(message);
  }
  const int64_t frames = FramesToPosition(song, driver, position);
  if (frames >= 0) return static_cast<uint64_t>(frames);
  // A position the song's play does not reach is jumped to, as a subsong's
  // start is, from the song's first speed and tempo.
  song.SetStartPosition(position);
  return 0;
}

}  // namespace

uint64_t StartSong(QMODULE& song, QDRIVER_MIXER& driver, const Settings& settings) {
  uint64_t frames = 0;
  if (settings.startSeconds >= 0)
    frames = TimeFrames(song, driver, settings.startSeconds);
  else if (settings.startPosition >= 0)
    frames = PositionFrames(song, driver, settings.startPosition);
  else {
    song.Start();
    return 0;
  }
  return SeekSong(song, driver, frames);
}
