// The formats the player knows, in the order they are asked: IT, XM, S3M,
// MOD. The first whose Probe says yes loads the song.
#pragma once

#include <cstdint>
#include <span>

#include "module/module_format.h"
#include "module/text_encoding.h"

struct RegisteredFormat {
  const char* name;
  const ModuleFormat* format;
  uint16_t amplification;  // percent, the driver's for the format's songs
  TextEncoding text;       // how its texts are read where they are not UTF-8
};

constexpr int kFormatCount = 4;
extern const RegisteredFormat FormatRegistry[kFormatCount];

// The first of the formats that recognises the stream, or null.
const RegisteredFormat* IdentifyFormat(QINPUT* stream,
                                       std::span<const RegisteredFormat> formats = FormatRegistry);
