// The formats the player knows, in the order they are asked: IT, XM, S3M,
// MOD. The first whose Probe says yes loads the song.
#pragma once

#include <cstdint>
#include <span>

#include "module/module_format.h"

struct RegisteredFormat {
  const char* name;
  const ModuleFormat* format;
  uint16_t amplification;  // percent, the driver's for the format's songs
};

constexpr int kFormatCount = 4;
extern const RegisteredFormat FormatRegistry[kFormatCount];

// The first of the formats that recognises the stream, or null.
const RegisteredFormat* IdentifyFormat(QINPUT* stream,
                                       std::span<const RegisteredFormat> formats = FormatRegistry);
