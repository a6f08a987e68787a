// Plays a loaded song through the real mixer in every mixing mode at low
// rates, with position changes and a saved state along the way, so that
// robustness checks reach the replay engine and the mixer with whatever a
// file holds.
#pragma once

#include <cstddef>

class QDRIVER_MIXER;
class QMODULE;

// The driver must be the one LoadSongInto loaded the song into, which
// hooks the song's ticks. Each mode runs ticksPerMode ticks from the start
// of the song.
void PlayInEveryMode(QMODULE& song, QDRIVER_MIXER& driver, int ticksPerMode);

// Loads the block into a fresh mixer with LoadSongInto, every registered
// format asked, and plays it as above. Returns 1 if a format took it, 0 if
// none did (load errors end the process as in the player).
int LoadAndPlay(const void* data, std::size_t size, int ticksPerMode);
