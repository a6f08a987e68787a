/*
 * Turns an output name into an encoding, and an encoding into its permitted rates, its display
 * name and a new writer. The name is matched against one table of extensions; the later steps
 * switch on the encoding alone. Those switches have no default, so a compiler can warn when an
 * enumerator is left out.
 */
#include "device/render_choice.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "device/flac_driver.h"
#include "device/qdriver_wav.h"
#include "device/sndfile_driver.h"

namespace {

struct RenderType {
  const char* extension;
  RenderEncoding encoding;
};

constexpr RenderType kRenderTypes[] = {
    {".wav", RenderEncoding::kWav},    {".flac", RenderEncoding::kFlac},
    {".ogg", RenderEncoding::kVorbis}, {".opus", RenderEncoding::kOpus},
    {".mp3", RenderEncoding::kMp3},    {".raw", RenderEncoding::kRaw},
};

// Opus codes at these rates alone; MPEG audio has three rates per version.
constexpr uint32_t kOpusRates[] = {8000, 12000, 16000, 24000, 48000};
constexpr uint32_t kMp3Rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

}  // namespace

std::string ExtensionOf(const char* name) {
  // Searching after the last slash keeps a directory's dot out: "a.b/song" has no extension, while
  // "x/song.v2.wav" gives ".wav".
  const char* base = std::strrchr(name, '/');
  base = base ? base + 1 : name;
  const char* dot = std::strrchr(base, '.');
  return dot ? dot : "";
}

std::optional<RenderEncoding> EncodingForName(const char* name) {
  // Tested first, because "-" has no extension and would match nothing in the table.
  if (std::strcmp(name, "-") == 0) return RenderEncoding::kRaw;
  const std::string extension = ExtensionOf(name);
  for (const RenderType& type : kRenderTypes)
    if (strcasecmp(extension.c_str(), type.extension) == 0) return type.encoding;
  return std::nullopt;
}

// The spans view constant arrays of static storage, so they stay valid after the return.
std::span<const uint32_t> EncodableRates(RenderEncoding encoding) {
  switch (encoding) {
    case RenderEncoding::kOpus: return kOpusRates;
    case RenderEncoding::kMp3: return kMp3Rates;
    case RenderEncoding::kWav:
    case RenderEncoding::kFlac:
    case RenderEncoding::kRaw:
    case RenderEncoding::kVorbis: break;
  }
  return {};
}

const char* EncodingName(RenderEncoding encoding) {
  switch (encoding) {
    case RenderEncoding::kWav: return "WAV";
    case RenderEncoding::kFlac: return "FLAC";
    case RenderEncoding::kRaw: return "raw PCM";
    case RenderEncoding::kVorbis: return "Ogg Vorbis";
    case RenderEncoding::kOpus: return "Opus";
    case RenderEncoding::kMp3: return "MP3";
  }
  return "";
}

QDRIVER_RENDER* NewRenderDriver(const char* writePath, RenderEncoding encoding) {
  switch (encoding) {
    case RenderEncoding::kFlac: return NewFlacDriver(writePath);
    case RenderEncoding::kRaw: return new (std::nothrow) QDRIVER_WAV(writePath, true);
    case RenderEncoding::kVorbis:
    case RenderEncoding::kOpus:
    case RenderEncoding::kMp3: return NewSndfileDriver(writePath, encoding);
    case RenderEncoding::kWav: break;
  }
  // Raw is not asked for here, yet the constructor still turns it on when writePath is "-".
  return new (std::nothrow) QDRIVER_WAV(writePath);
}
