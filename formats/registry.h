// The formats the player knows, in the order they are asked: IT, XM, S3M,
// MOD. The first whose Probe says yes loads the song.
#pragma once

#include "module/module_format.h"

struct RegisteredFormat {
  const char* name;
  const ModuleFormat* format;
};

constexpr int kFormatCount = 4;
extern const RegisteredFormat FormatRegistry[kFormatCount];

// The first format that recognises the stream, or null.
const RegisteredFormat* IdentifyFormat(QINPUT* stream);
