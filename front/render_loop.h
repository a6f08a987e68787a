// Rendering a song once into a file.
#pragma once

#include <cstdint>

class QMODULE;
class QDRIVER_WAV;

// Renders until the song reports that it has finished (checked at every
// tick boundary once a tick has run) or until frameLimit frames are written,
// whichever comes first. Returns the frames written.
uint64_t RenderSong(QMODULE& module, QDRIVER_WAV& driver, uint64_t frameLimit);
