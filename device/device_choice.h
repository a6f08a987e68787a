// Which sound device plays: the OSS device "/dev/dsp" or an ALSA PCM.
#pragma once

#include <string>

#include "device/qdriver_playback.h"

struct DeviceChoice {
  enum class Kind { kOss, kAlsa } kind = Kind::kOss;
  std::string pcm = "default";  // the ALSA PCM name
};

// Accepts "oss", "alsa" (the PCM "default") and "alsa:NAME"; anything else
// is false and leaves the choice alone.
bool ParseDeviceChoice(const char* text, DeviceChoice* choice);

// A driver for the choice, not yet Init'ed; null only when out of memory.
// Without ALSA support built in, the ALSA driver's Init ends the process
// with a message that says so.
QDRIVER_PLAYBACK* NewPlaybackDriver(const DeviceChoice& choice);
