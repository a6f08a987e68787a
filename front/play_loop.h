// Feeding the sound device while a song plays, until something ends it.
#pragma once

#include <cstdint>

class QDRIVER_PLAYBACK;
class QMODULE;
class PlayDisplay;
class Terminal;

enum class PlayEnd { kQuit, kNextFile, kPrevFile, kSongEnded, kTimeUp };

// Without key mode: writes device blocks until one byte can be read from
// the terminal (polled without blocking; the device's blocking write paces
// the loop), until frameLimit frames have been written, or, when
// `endingSong` is given, until that song has finished.
PlayEnd PlayUntilKey(QDRIVER_PLAYBACK& driver, Terminal& terminal, QMODULE* endingSong,
                     uint64_t frameLimit);

struct KeyPlay {
  QMODULE& song;
  PlayDisplay& status;
  int durationTenths;
  bool endWithSong;  // a finished song ends the play (in a playlist)
  uint64_t startFrames;  // the song time the play starts at (--start)
  double* gainDecibels;  // the volume, kept from song to song
};

// With key mode: the same, with the keys of KeyDecoder acted on and the
// status line kept up to date. Pausing holds the device (Pause) and stops
// feeding it; the loop then waits on the terminal instead.
PlayEnd PlayWithKeys(QDRIVER_PLAYBACK& driver, Terminal& terminal, const KeyPlay& play,
                     uint64_t frameLimit);
