// The play sequence for one open module file: driver and stream set-up,
// format choice and loading, playback (or rendering), and shutdown.
#pragma once

#include <cstdio>

struct Settings;

// Returns after an orderly shutdown; every set-up or load error ends the
// process itself.
void PlayFile(const Settings& settings, std::FILE* file);
