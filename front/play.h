// The play sequence: driver and stream set-up, format choice and loading,
// playback (or rendering) of each file of the playlist, and shutdown.
#pragma once

#include <cstdio>

struct Settings;

// Plays settings.files in turn, starting with `first`, the first file
// already open (and closed here), or with the first of a playlist of
// several files that plays, each opened and tried when its turn comes.
// Returns the exit status after an orderly shutdown (a playlist's is that
// of the first file skipped); every other set-up or load error ends the
// process itself.
int PlayFiles(const Settings& settings, std::FILE* first);
