// The FLAC writer, built only when libFLAC was found at configure time.
#pragma once

#include "device/qdriver_render.h"

// A FLAC writer into path, not yet Init'ed; null only when out of memory.
// Without libFLAC its Init ends the process with a message that says so.
QDRIVER_RENDER* NewFlacDriver(const char* path);
