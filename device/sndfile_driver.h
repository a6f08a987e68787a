// The Ogg Vorbis, Opus and MP3 writer, built only when libsndfile was found
// at configure time.
#pragma once

#include "device/qdriver_render.h"

enum class RenderEncoding;

// A writer of `encoding` (one of the three) into path, not yet Init'ed;
// null only when out of memory. Without libsndfile its Init ends the
// process with a message that says so.
QDRIVER_RENDER* NewSndfileDriver(const char* path, RenderEncoding encoding);
