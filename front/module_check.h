// Trying a file of a playlist before it is loaded for real. A loader that
// meets a file it cannot take ends the process (input/fatal.h), which is
// right for a single file but would end a playlist; so the trial load runs
// in a forked child, into a mixer that plays nothing, and only its outcome
// comes back.
#pragma once

#include <cstdint>
#include <cstdio>

#include "module/play_style.h"

// What the trial mixer is set up as: the output the song will play on.
struct MixerSetup {
  uint16_t modeFlags;
  uint32_t mixingRate;
  PlayStyle style;  // the rules the song loads with (--accurate)
  // --start and --start-position, negative when not given: a song that has
  // no such point is refused as a load is.
  double startSeconds = -1.0;
  int startPosition = -1;
};

class QDRIVER_MIXER;

// Sets up and initialises a mixer that only holds samples, as the setup
// says: for a trial load, or for reading a song's information.
void InitSilentMixer(QDRIVER_MIXER& driver, const MixerSetup& setup);

// Opens `name` and loads it in a child as the real load would, with the
// song `subsong` chooses (0: the first, always there). On success, the open
// file at its start. Otherwise null after a line naming the file and then
// the messages of the open or the load, as a single file's run prints them,
// on the message stream; *status is then the status that run would have
// ended with (1 for a file that cannot be opened, 255 for a load error).
std::FILE* OpenCheckedModule(const char* name, MixerSetup setup, int subsong, int* status);
