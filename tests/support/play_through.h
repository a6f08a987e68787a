// Plays a loaded song through the real mixer in every mixing mode at low
// rates, with position changes and a saved state along the way, so that
// robustness checks reach the replay engine and the mixer with whatever a
// file holds.
#pragma once

class QDRIVER_MIXER;
class QMODULE;

// The driver must be the one the song was loaded into. Each mode runs
// ticksPerMode ticks from the start of the song.
void PlayInEveryMode(QMODULE& song, QDRIVER_MIXER& driver, int ticksPerMode);

// Probes the block with every registered format, loads it into a fresh
// mixer and plays it as above. Returns 1 if a format took it, 0 if none did
// (load errors end the process as in the player).
int LoadAndPlay(const void* data, unsigned long size, int ticksPerMode);
