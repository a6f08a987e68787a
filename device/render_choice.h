// Which file format a render writes, chosen by the output's name.
#pragma once

#include "device/qdriver_render.h"

enum class RenderEncoding { kWav, kFlac, kRaw };

// "-" is raw PCM (standard output), a name ending in ".flac" in any case
// FLAC, anything else WAV.
RenderEncoding EncodingForName(const char* name);

// A writer of `encoding` into writePath, the file actually opened ("-" is
// standard output); not yet Init'ed, null only when out of memory. Without
// FLAC support built in, the FLAC writer's Init ends the process with a
// message that says so.
QDRIVER_RENDER* NewRenderDriver(const char* writePath, RenderEncoding encoding);
