// Which file format a render writes, chosen by the output's name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "device/qdriver_render.h"

enum class RenderEncoding { kWav, kFlac, kRaw, kVorbis, kOpus, kMp3 };

// "-" is raw PCM (standard output); otherwise the extension of the name's
// last component in any case: ".wav", ".flac", ".raw" (headerless PCM),
// ".ogg" (Ogg Vorbis), ".opus" (Ogg Opus), ".mp3". None for any other
// extension, or none.
std::optional<RenderEncoding> EncodingForName(const char* name);

// The extension of the name's last component, dot included ("" without).
std::string ExtensionOf(const char* name);

// The mixing rates the encoding can store; empty when it takes any.
std::span<const uint32_t> EncodableRates(RenderEncoding encoding);
// "Opus", "MP3": the encoding's name for messages.
const char* EncodingName(RenderEncoding encoding);

// A writer of `encoding` into writePath, the file actually opened ("-" is
// standard output); not yet Init'ed, null only when out of memory. Without
// the library of an encoding built in, its writer's Init ends the process
// with a message that says so.
QDRIVER_RENDER* NewRenderDriver(const char* writePath, RenderEncoding encoding);
