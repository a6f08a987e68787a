// Reading IT sample headers and handing their bodies, plain or compressed,
// to the driver within what the file holds.
#include <algorithm>
#include <new>

#include "formats/it/it_module.h"
#include "formats/it/it_read.h"
#include "input/fatal.h"
#include "input/qinput.h"
#include "input/sample_bodies.h"
#include "mixer/flags.h"
#include "mixer/qdriver.h"

using it_read::Byte;
using it_read::TagIs;

namespace {

constexpr uint32_t kCompressedBlock8 = 0x8000;
constexpr uint32_t kCompressedBlock16 = 0x4000;

// The frames that compressed blocks from the stream's position can decode
// to, block by block as far as the file holds them, at the densest coding
// (one bit per sample); *stored is set to the bytes those blocks span.
uint32_t CompressedCapacity(QINPUT* in, long fileSize, bool wide, uint32_t wanted, uint64_t* stored) {
  const uint32_t blockSamples = wide ? kCompressedBlock16 : kCompressedBlock8;
  const long start = in->Tell();
  long at = start;
  uint64_t capacity = 0;
  while (capacity < wanted && at + 2 <= fileSize) {
    in->Seek(static_cast<int>(at), 0);
    const long count = in->ReadWord();
    const long held = std::min(count, fileSize - at - 2);
    capacity += std::min<uint64_t>(blockSamples, static_cast<uint64_t>(held) * 8);
    at += 2 + held;
  }
  *stored = static_cast<uint64_t>(at - start);
  return static_cast<uint32_t>(std::min<uint64_t>(capacity, wanted));
}

}  // namespace

IT_SAMPLE::~IT_SAMPLE() {
  if (handle >= 0 && driver) driver->SampleUnload(handle);
}

void QMODULE_IT::LoadSamples() {
  samples = new (std::nothrow) IT_SAMPLE[sampleCount];
  if (!samples) Fatal("Out of memory");
  SAMPLE_BODIES bodies;
  for (int s = 0; s < sampleCount; s++) {
    IT_SAMPLE& sample = samples[s];
    sample.driver = driver_;
    const uint32_t offset = sampleOffsets[static_cast<std::size_t>(s)];
    if (offset >= static_cast<uint64_t>(fileSize_)) Fatal("Not a sample");
    LoadSample(sample, offset, s < kItReachableRecords ? &bodies : nullptr);
  }
}

void QMODULE_IT::LoadSample(IT_SAMPLE& sample, uint32_t offset, SAMPLE_BODIES* bodies) {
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
  if (!(h & kItSampleHasData) || !bodies) return;

  // The driver allocates the stated length: hold it to what the file has.
  const bool wide = (flags & SF_16BIT) != 0;
  const long left = sample.dataOffset < static_cast<uint64_t>(fileSize_)
                        ? fileSize_ - static_cast<long>(sample.dataOffset)
                        : 0;
  if (left <= 0) {
    sample.length = 0;
    return;
  }
  in->Seek(static_cast<int>(sample.dataOffset), 0);
  const unsigned width = wide ? 2 : 1;
  uint64_t stored = 0;
  if (flags & SF_COMPRESSED) {
    sample.length = CompressedCapacity(in, fileSize_, wide, sample.length, &stored);
  } else {
    sample.length = static_cast<uint32_t>(std::min<uint64_t>(sample.length, static_cast<uint64_t>(left) / width));
    stored = static_cast<uint64_t>(sample.length) * width;
  }
  if (sample.length > 0x7FFFFFFFu) sample.length = 0x7FFFFFFF;
  // Loops end inside the data that is there.
  sample.loopEnd = std::min(sample.loopEnd, sample.length);
  sample.sustainEnd = std::min(sample.sustainEnd, sample.length);

  // Headers describing one body share its converted copy; other copies of
  // shared bytes stay within the bodies' budget (silent past it).
  const SAMPLE_BODIES::Body body{sample.dataOffset, stored, sample.length, sample.loopBegin, sample.loopEnd,
                                 flags};
  const int shared = bodies->Shared(body);
  if (shared >= 0) {
    sample.handle = shared;
    sample.driver = nullptr;  // the first holder gives it back
    return;
  }
  if (!bodies->Admit(body, static_cast<uint64_t>(sample.length) * width)) return;
  in->Seek(static_cast<int>(sample.dataOffset), 0);
  sample.handle = driver_->SampleLoad(in, static_cast<int>(sample.length),
                                      static_cast<int>(sample.loopBegin),
                                      static_cast<int>(sample.loopEnd), flags);
  bodies->Loaded(body, sample.handle);
}

