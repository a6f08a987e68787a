/*
 * Wraps the loader and the subsong search so that failure ends the process instead of reaching the
 * caller.
 */
#include "front/song_load.h"

#include <string>
#include <vector>

#include "front/song_duration.h"
#include "input/fatal.h"

LoadedSong LoadSong(QDRIVER& driver, QINPUT& stream, PlayStyle style) {
  LoadedSong loaded = LoadSongInto(driver, stream, style);
  if (!loaded.song) Fatal("Unknown module type");
  return loaded;
}

void SelectSubsong(QMODULE& song, QDRIVER& driver, int subsong) {
  // Skips the measuring runs, which can take seconds.
  if (subsong == 0) return;
  const std::vector<SUBSONG> songs = FindSubsongs(song, driver);
  if (subsong >= static_cast<int>(songs.size())) {
    const std::string message = "There is no subsong " + std::to_string(subsong) +
                                ": the module holds " + std::to_string(songs.size());
    Fatal(message.c_str());
  }
  // Must follow FindSubsongs, which resets the start to position 0.
  song.SetStartPosition(songs[static_cast<size_t>(subsong)].start);
}
