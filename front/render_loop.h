// Rendering a song once into a file.
#pragma once

#include <cstdint>
#include <string>

class QMODULE;
class QDRIVER_RENDER;

// Renders until the song reports that it has finished (checked as each tick
// starts; the tick in which it finishes is not written) or until frameLimit
// frames are written, whichever comes first. Returns the frames written.
uint64_t RenderSong(QMODULE& module, QDRIVER_RENDER& driver, uint64_t frameLimit);

// After RenderSong: where and why a render that stopped before the song's
// end stopped, as a line for standard error, when the output was full or
// the 600-second cap (no --time, `timeGiven` false) was reached. Empty when
// the song ended or --time was reached.
std::string RenderStopNote(QMODULE& module, const QDRIVER_RENDER& driver, uint64_t frameLimit,
                           bool timeGiven);
