/*
 * Maps an output name to an encoding, and an encoding to a newly allocated writer that the caller
 * owns.
 */
#include "device/render_choice.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "device/flac_driver.h"
#include "device/qdriver_wav.h"

RenderEncoding EncodingForName(const char* name) {
  if (std::strcmp(name, "-") == 0) return RenderEncoding::kRaw;
  static constexpr char kFlacExtension[] = ".flac";
  std::size_t length = std::strlen(name);
  std::size_t extension = sizeof kFlacExtension - 1;
  // The length test keeps the subtraction from pointing before the name; for "a.FLAC", 6 - 5
  // starts the comparison at offset 1, and it matches.
  if (length >= extension && strcasecmp(name + length - extension, kFlacExtension) == 0)
    return RenderEncoding::kFlac;
  return RenderEncoding::kWav;
}

QDRIVER_RENDER* NewRenderDriver(const char* writePath, RenderEncoding encoding) {
  switch (encoding) {
    case RenderEncoding::kFlac: return NewFlacDriver(writePath);
    case RenderEncoding::kRaw: return new (std::nothrow) QDRIVER_WAV(writePath, true);
    case RenderEncoding::kWav: break;
  }
  return new (std::nothrow) QDRIVER_WAV(writePath);
}
