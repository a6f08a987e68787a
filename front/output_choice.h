// The driver a run plays through: a renderer when -o is given, else the
// sound device.
#pragma once

class QDRIVER_DSP;
class QDRIVER_MIXER;
class QDRIVER_WAV;
struct Settings;

struct Output {
  QDRIVER_MIXER* driver;   // the one below that is not null
  QDRIVER_DSP* playback;   // live output
  QDRIVER_WAV* render;     // into a file
};

// Not yet initialised. `writePath` is the file a render opens. Out of
// memory ends the process.
Output NewOutput(const Settings& settings, const char* writePath);
