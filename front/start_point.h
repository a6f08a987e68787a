// --start and --start-position: where a play or a render of each song begins.
#pragma once

#include <cstdint>

class QMODULE;
class QDRIVER_MIXER;
struct Settings;

// Starts the loaded, not yet started song (after the driver's PlayStart) at
// the point the options ask for, or at its start without them. A start the
// song does not have (a time past its end, a position past its order list)
// ends the process with a message. Returns the song time in frames at which
// the play begins.
uint64_t StartSong(QMODULE& song, QDRIVER_MIXER& driver, const Settings& settings);
