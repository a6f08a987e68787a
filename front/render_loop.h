// Rendering a song once into a file.
#pragma once

#include <cstdint>

class QMODULE;
class QDRIVER_RENDER;

// Renders until the song reports that it has finished (checked as each tick
// starts; the tick in which it finishes is not written) or until frameLimit
// frames are written, whichever comes first. Returns the frames written.
uint64_t RenderSong(QMODULE& module, QDRIVER_RENDER& driver, uint64_t frameLimit);
