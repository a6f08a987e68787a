// Loading the song of a module file for playing or rendering, with the
// song --subsong chooses; the same steps whether the load is for real or a
// trial (front/module_check.h).
#pragma once

#include "formats/load_song.h"
#include "module/play_style.h"

class QDRIVER;
class QINPUT;
class QMODULE;
struct Settings;

// Probes and loads the song; every failure ends the process.
LoadedSong LoadSong(QDRIVER& driver, QINPUT& stream, PlayStyle style);

// --subsong: the song starts where the chosen one of its songs does. A
// number past the module's songs ends the process.
void SelectSubsong(QMODULE& song, QDRIVER& driver, int subsong);
