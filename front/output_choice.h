// The driver a run plays through: a renderer when -o is given, else the
// sound device.
#pragma once

#include <cstdio>
#include <optional>

#include "device/render_choice.h"

class QDRIVER_MIXER;
class QDRIVER_PLAYBACK;
class QDRIVER_RENDER;
struct Settings;

struct Output {
  QDRIVER_MIXER* driver;       // the one below that is not null
  QDRIVER_PLAYBACK* playback;  // a sound device (-d)
  QDRIVER_RENDER* render;      // a file (-o), encoded as its name says
};

// Before anything is opened: refuses an output name whose extension names
// no encoding (status 1; a device or FIFO without one takes WAV) or a -f
// rate its encoding cannot store (255), printing why on `out`; an encoding
// with rates of its own (Opus) renders at its best one unless -f is given.
// Returns the status to end with, or -1 to go on. An empty name is left to
// the render target to refuse.
int ChooseOutputEncoding(Settings* settings, std::FILE* out);

// The encoding an output name asks for: its extension's, or WAV for a device
// or FIFO named without one; none for any other name.
std::optional<RenderEncoding> OutputEncoding(const char* name);

// Not yet initialised. `writePath` is the file a render opens; the encoding
// follows settings.output, the final name. Out of memory ends the process.
Output NewOutput(const Settings& settings, const char* writePath);
