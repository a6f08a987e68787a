// The driver a run plays through: a renderer when -o is given, else the
// sound device.
#pragma once

class QDRIVER_MIXER;
class QDRIVER_PLAYBACK;
class QDRIVER_RENDER;
struct Settings;

struct Output {
  QDRIVER_MIXER* driver;       // the one below that is not null
  QDRIVER_PLAYBACK* playback;  // a sound device (-d)
  QDRIVER_RENDER* render;      // a file (-o), encoded as its name says
};

// Not yet initialised. `writePath` is the file a render opens; the encoding
// follows settings.output, the final name. Out of memory ends the process.
Output NewOutput(const Settings& settings, const char* writePath);
