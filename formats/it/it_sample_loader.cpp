// Reading IT sample headers and handing their bodies, plain or compressed,
// to the driver within what the file holds.
#include <algorithm>

#include "formats/it/it_compressed_spans.h"
#include "formats/it/it_module.h"
#include "formats/it/it_read.h"
#include "input/fatal.h"
#include "input/qinput.h"
#include "input/sample_bodies.h"
#include "mixer/flags.h"
#include "mixer/qdriver.h"

using it_read::Byte;
using it_read::TagIs;

IT_SAMPLE::~IT_SAMPLE() {
  if (handle >= 0 && driver) driver->SampleUnload(handle);
}

void QMODULE_IT::LoadSamples() {
  samples = std::vector<IT_SAMPLE>(sampleCount);
  for (int s = 0; s < sampleCount; s++) {
    IT_SAMPLE& sample = samples[s];
    sample.driver = driver_;
    const uint32_t offset = sampleOffsets[static_cast<std::size_t>(s)];
    if (offset >= static_cast<uint64_t>(fileSize_)) Fatal("Not a sample");
    ReadSampleHeader(sample, offset);
  }
  // Compressed bodies are measured all together: headers may point into
  // one another's blocks, and one pass over the file serves them all.
  const int reachable = std::min<int>(sampleCount, kItReachableRecords);
  auto compressedBody = [&](const IT_SAMPLE& sample) {
    return (sample.headerFlags & kItSampleHasData) && (sample.loadFlags & SF_COMPRESSED);
  };
  std::vector<IT_COMPRESSED_CLAIM> claims;
  for (int s = 0; s < reachable; s++)
    if (compressedBody(samples[s]))
      claims.push_back(
          {samples[s].dataOffset, (samples[s].loadFlags & SF_16BIT) != 0, samples[s].length});
  const std::vector<IT_COMPRESSED_SPAN> spans = ItCompressedSpans(stream_, fileSize_, claims);
  SAMPLE_BODIES bodies;
  std::size_t claim = 0;
  for (int s = 0; s < reachable; s++)
    LoadSampleBody(samples[s], compressedBody(samples[s]) ? &spans[claim++] : nullptr, bodies);
}

void QMODULE_IT::ReadSampleHeader(IT_SAMPLE& sample, uint32_t offset) {
  QINPUT* in = stream_;
  in->Seek(static_cast<int>(offset), 0);
  if (!TagIs(in, "IMPS")) Fatal("Not a sample");
  in->Read(sample.fileName, 13);
  sample.globalVolume = Byte(in);
  sample.headerFlags = Byte(in);
  sample.defaultVolume = Byte(in);
  in->ReadText(sample.name, 26);
  sample.convertFlags = Byte(in);
  sample.defaultPan = Byte(in);
  sample.length = in->ReadDword();
  sample.loopBegin = in->ReadDword();
  sample.loopEnd = in->ReadDword();
  sample.c5Speed = in->ReadDword();
  sample.sustainBegin = in->ReadDword();
  sample.sustainEnd = in->ReadDword();
  sample.dataOffset = in->ReadDword();
  sample.vibratoSpeed = Byte(in);
  sample.vibratoDepth = Byte(in);
  sample.vibratoRate = Byte(in);
  sample.vibratoWaveform = Byte(in);
  sample.globalVolume = std::min<uint8_t>(sample.globalVolume, 64);
  sample.defaultVolume = std::min<uint8_t>(sample.defaultVolume, 64);
  // The tracker's own limit; it keeps note frequencies within 32 bits.
  sample.c5Speed = std::min<uint32_t>(sample.c5Speed, 9999999);

  const uint8_t h = sample.headerFlags;
  uint16_t flags = 0;
  if (h & kItSample16Bit) flags |= SF_16BIT;
  if (sample.convertFlags & 1) flags |= SF_SIGNED;
  if (h & kItSampleLoop) flags |= SF_LOOP;
  if (h & kItSampleBidi) flags |= SF_BIDI;
  if (h & kItSampleSustain) flags |= SF_SUSTAIN;
  if (h & kItSampleSustainBidi) flags |= SF_SUSTAIN_BIDI;
  if (h & kItSampleCompressed) flags |= SF_COMPRESSED;
  if (sample.convertFlags & 4) flags |= SF_IT215;
  sample.loadFlags = flags;
  sample.handle = -1;
}

void QMODULE_IT::LoadSampleBody(IT_SAMPLE& sample, const IT_COMPRESSED_SPAN* span,
                                SAMPLE_BODIES& bodies) {
  if (!(sample.headerFlags & kItSampleHasData)) return;
  const uint16_t flags = sample.loadFlags;

  // The driver allocates the stated length: hold it to what the file has.
  const bool wide = (flags & SF_16BIT) != 0;
  const long left = sample.dataOffset < static_cast<uint64_t>(fileSize_)
                        ? fileSize_ - static_cast<long>(sample.dataOffset)
                        : 0;
  if (left <= 0) {
    sample.length = 0;
    return;
  }
  const unsigned width = wide ? 2 : 1;
  uint64_t stored = 0;
  if (span) {
    sample.length = span->frames;
    stored = span->storedBytes;
  } else {
    sample.length = static_cast<uint32_t>(
        std::min<uint64_t>(sample.length, static_cast<uint64_t>(left) / width));
    stored = static_cast<uint64_t>(sample.length) * width;
  }
  if (sample.length > 0x7FFFFFFFu) sample.length = 0x7FFFFFFF;
  // Loops end inside the data that is there.
  sample.loopEnd = std::min(sample.loopEnd, sample.length);
  sample.sustainEnd = std::min(sample.sustainEnd, sample.length);

  // Headers describing one body share its converted copy; other copies of
  // shared bytes stay within the bodies' budget (silent past it).
  const SAMPLE_BODIES::Body body{sample.dataOffset, stored,         sample.length,
                                 sample.loopBegin,  sample.loopEnd, flags};
  const int shared = bodies.Shared(body);
  if (shared >= 0) {
    sample.handle = shared;
    sample.driver = nullptr;  // the first holder gives it back
    return;
  }
  if (!bodies.Admit(body, static_cast<uint64_t>(sample.length) * width)) return;
  QINPUT* in = stream_;
  in->Seek(static_cast<int>(sample.dataOffset), 0);
  sample.handle = driver_->SampleLoad(in, static_cast<int>(sample.length),
                                      static_cast<int>(sample.loopBegin),
                                      static_cast<int>(sample.loopEnd), flags);
  bodies.Loaded(body, sample.handle);
}
