// Reading an XM file: header and order table, packed patterns with their
// row offsets, instruments with envelopes and sample map, sample headers
// and delta-coded bodies.
//
// Every size in the file is untrusted. The loader measures the file once and
// tests each section against it: a section the file cannot hold fails with
// that section's message before anything is allocated for it.
//
// Each block ends where its declared size says, counted from the block's
// start and limited to the file's end, even when that is before the fields
// just read: short song headers (20 bytes and the order list in use) are
// real. Moving back cannot loop: a pattern's data and the next pattern start
// at or after the pattern's start, an instrument's sample headers at or
// after its start and the next instrument after them. An instrument without
// samples whose size is below the 29 bytes read still ends after them
// ("Tekilla groove" has one and loads only so).
#include <cstring>

#include "formats/xm/xm_module.h"
#include "input/fatal.h"
#include "input/qinput.h"
#include "mixer/flags.h"
#include "mixer/qdriver.h"

namespace {

constexpr int kSignatureLength = 17;
constexpr long kHeaderEnd = 336;           // the order table's end
constexpr uint64_t kSizeCountedFrom = 60;  // the song header size field's offset
constexpr uint32_t kBareInstrumentHeaderRead = 29;
constexpr uint32_t kInstrumentHeaderRead = 243;
constexpr uint32_t kSampleHeaderSize = 40;
// Headers that overlap can make every 40 bytes of a file an instrument with
// envelopes. Their tables share this many ticks: 2048 instruments with two
// envelopes of the longest kind, many times what real songs use.
constexpr uint32_t kEnvelopeTicksPerSong = 8u << 20;

}  // namespace

XM_SAMPLE::~XM_SAMPLE() {
  if (handle >= 0 && driver) driver->SampleUnload(handle);
}

QMODULE_XM::QMODULE_XM(QDRIVER* driver, QINPUT* stream, const XM_PLAY_RULES& rules)
    : QMODULE_ENGINE(driver, stream), rules(rules) {
  ReadHeader();
  ReadPatterns();
  ReadInstruments();
  numPatterns_ = patternCount;
  for (int i = 0; i < instrumentCount; i++)
    for (int s = 0; s < instruments[i].sampleCount; s++)
      sampleList_.push_back(&instruments[i].samples[s]);
}

QMODULE_XM::~QMODULE_XM() {
  Stop();
  ClearLastToFirst(patterns);
  ClearLastToFirst(instruments);
}

// Moves to an absolute offset, at most to the file's end.
void QMODULE_XM::SeekTo(uint64_t offset) {
  if (offset > static_cast<uint64_t>(fileSize_)) offset = static_cast<uint64_t>(fileSize_);
  stream_->Seek(static_cast<int>(offset), 0);
}

void QMODULE_XM::NameTheTracker() {
  int length = 0;
  for (int i = 0; i < 20 && trackerName[i] != 0; i++) length = i + 1;
  while (length > 0 && trackerName[length - 1] == ' ') length--;
  std::memcpy(trackerText_, trackerName, static_cast<size_t>(length));
  trackerText_[length] = 0;
  formatName_ = length > 0 ? trackerText_ : "FastTracker 2";
}

void QMODULE_XM::ReadHeader() {
  QINPUT* in = stream_;
  in->SetLittleEndian(1);
  in->Seek(0, 2);
  fileSize_ = in->Tell();
  in->Rewind();
  in->Seek(kSignatureLength, 1);
  in->ReadText(songName, 20);
  in->Seek(1, 1);  // separator, any value
  in->Read(trackerName, 20);
  NameTheTracker();
  in->ReadWord();  // format version
  const uint32_t headerSize = in->ReadDword();
  songLength = in->ReadWord();
  restartPosition = in->ReadWord();
  storedChannels = in->ReadWord();
  patternCount = in->ReadWord();
  instrumentCount = in->ReadWord();
  songFlags = in->ReadWord();
  defaultTempo = in->ReadWord();
  defaultBpm = in->ReadWord();
  in->Read(orderTable, kXmOrderTableSize);
  if (fileSize_ < kHeaderEnd) Fatal("Header too short");
  SeekTo(kSizeCountedFrom + headerSize);

  // Positions exist only in the 256-entry order table.
  if (songLength > kXmOrderTableSize) songLength = kXmOrderTableSize;
  if (restartPosition >= kXmOrderTableSize) restartPosition = 0;
  channelCount = storedChannels < kXmMaxChannels ? storedChannels : kXmMaxChannels;
}

void QMODULE_XM::ReadPatterns() {
  patterns.resize(patternCount + 1u);
  for (int i = 0; i < patternCount; i++) ReadPattern(patterns[i]);
  XM_PATTERN& empty = patterns[patternCount];
  empty.rows = 64;
}

void QMODULE_XM::ReadPattern(XM_PATTERN& pattern) {
  QINPUT* in = stream_;
  const long start = in->Tell();
  const uint32_t headerLength = in->ReadDword();
  in->GetByte();  // packing type
  pattern.rows = in->ReadWord();
  const uint32_t packedSize = in->ReadWord();
  SeekTo(static_cast<uint64_t>(start) + headerLength);
  if (packedSize == 0) return;

  // Only what the file holds is kept; the rows past it read as empty.
  const long dataStart = in->Tell();
  const long left = fileSize_ - dataStart;
  pattern.size = static_cast<uint32_t>(left < 0 ? 0 : packedSize < left ? packedSize : left);
  pattern.data = std::make_unique<uint8_t[]>(pattern.size);
  in->Read(pattern.data.get(), static_cast<int>(pattern.size));
  // Every row that starts inside the data takes at least one byte of it.
  const int offsetRows =
      pattern.rows < pattern.size ? pattern.rows : static_cast<int>(pattern.size);
  pattern.rowOffsets = std::make_unique<uint16_t[]>(static_cast<std::size_t>(offsetRows));
  const int stored = XmBuildRowOffsets(pattern.data.get(), pattern.size, offsetRows, storedChannels,
                                       pattern.rowOffsets.get());
  if (stored < 0) Fatal("Pattern too big");
  pattern.offsetCount = static_cast<uint16_t>(stored);
  SeekTo(static_cast<uint64_t>(dataStart) + packedSize);
}

void QMODULE_XM::ReadInstruments() {
  envelopeTicksLeft_ = kEnvelopeTicksPerSong;
  instruments.resize(instrumentCount + 1u);
  for (int i = 0; i < instrumentCount; i++) ReadInstrument(instruments[i]);
}

void QMODULE_XM::ReadInstrument(XM_INSTRUMENT& instrument) {
  QINPUT* in = stream_;
  const long start = in->Tell();
  const uint32_t headerSize = in->ReadDword();
  in->ReadText(instrument.name, 22);
  in->GetByte();  // instrument type
  instrument.sampleCount = in->ReadWord();
  if (instrument.sampleCount == 0) {
    SeekTo(static_cast<uint64_t>(start) +
           (headerSize > kBareInstrumentHeaderRead ? headerSize : kBareInstrumentHeaderRead));
    return;
  }

  in->ReadDword();  // sample header size: every sample header is 40 bytes
  in->Read(instrument.sampleMap, kXmNotes);
  XM_ENVELOPE::Point volumePoints[kXmEnvelopePoints], panningPoints[kXmEnvelopePoints];
  for (XM_ENVELOPE::Point& point : volumePoints) {
    point.tick = in->ReadWord();
    point.value = in->ReadSignedWord();
  }
  for (XM_ENVELOPE::Point& point : panningPoints) {
    point.tick = in->ReadWord();
    point.value = in->ReadSignedWord();
  }
  uint8_t bytes[14];
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(in->GetByte());
  instrument.fadeout = in->ReadWord();
  in->ReadWord();  // reserved
  if (static_cast<uint64_t>(start) + kInstrumentHeaderRead > static_cast<uint64_t>(fileSize_))
    Fatal("instrument header corrupted");
  SeekTo(static_cast<uint64_t>(start) + headerSize);

  const int volumeCount = bytes[0], panningCount = bytes[1];
  const uint8_t volumeFlags = bytes[8], panningFlags = bytes[9];
  if ((volumeFlags & XM_ENVELOPE_ON) && volumeCount > kXmEnvelopePoints)
    Fatal("too many volenv points - instrument header corrupted?");
  if ((panningFlags & XM_ENVELOPE_ON) && panningCount > kXmEnvelopePoints)
    Fatal("too many panenv points - instrument header corrupted?");
  BuildEnvelope(instrument.volumeEnvelope, volumePoints, volumeCount, volumeFlags, &bytes[2]);
  BuildEnvelope(instrument.panningEnvelope, panningPoints, panningCount, panningFlags, &bytes[5]);
  instrument.vibratoType = bytes[10];
  instrument.vibratoSweep = bytes[11];
  instrument.vibratoDepth = bytes[12];
  instrument.vibratoRate = bytes[13];

  // Headers the file cannot hold would fail one by one; fail before
  // allocating records for all of them.
  const uint64_t headersEnd =
      static_cast<uint64_t>(in->Tell()) + uint64_t{kSampleHeaderSize} * instrument.sampleCount;
  if (headersEnd > static_cast<uint64_t>(fileSize_)) Fatal("sample header corrupted");
  instrument.samples = std::make_unique<XM_SAMPLE[]>(instrument.sampleCount);
  for (int s = 0; s < instrument.sampleCount; s++) ReadSampleHeader(instrument.samples[s]);
  LoadSampleBodies(instrument);
}

// Indices: sustain, loop start, loop end. Once the song's ticks are spent,
// a table keeps its first tick only.
void QMODULE_XM::BuildEnvelope(XM_ENVELOPE& envelope,
                               const XM_ENVELOPE::Point points[kXmEnvelopePoints], int count,
                               uint8_t flags, const uint8_t indices[3]) {
  const int limit = envelopeTicksLeft_ > 0 ? static_cast<int>(envelopeTicksLeft_) : 1;
  envelope.Build(points, count, flags, indices[0], indices[1], indices[2], limit,
                 rules.envelopePositionAsTracker);
  envelopeTicksLeft_ -= envelope.length < envelopeTicksLeft_ ? envelope.length : envelopeTicksLeft_;
}

void QMODULE_XM::ReadSampleHeader(XM_SAMPLE& sample) {
  QINPUT* in = stream_;
  sample.byteLength = in->ReadDword();
  sample.length = sample.byteLength;
  sample.loopStart = in->ReadDword();
  sample.loopEnd = sample.loopStart + in->ReadDword();
  sample.volume = static_cast<uint8_t>(in->GetByte());
  sample.finetune = static_cast<int8_t>(in->GetByte());
  const int type = in->GetByte();
  sample.panning = static_cast<uint8_t>(in->GetByte());
  sample.relativeNote = static_cast<int8_t>(in->GetByte());
  in->GetByte();  // reserved
  in->Read(sample.name, 22);

  sample.flags = SF_SIGNED | SF_DELTA;
  const int loopType = type & 3;
  if (loopType == 1 || loopType == 2) sample.flags |= SF_LOOP;
  if (loopType == 2) sample.flags |= SF_BIDI;
  if (type & 0x10) {
    sample.flags |= SF_16BIT;
    sample.length >>= 1;
    sample.loopStart >>= 1;
    sample.loopEnd >>= 1;
  }
}

void QMODULE_XM::LoadSampleBodies(XM_INSTRUMENT& instrument) {
  QINPUT* in = stream_;
  uint64_t position = static_cast<uint64_t>(in->Tell());
  for (int s = 0; s < instrument.sampleCount; s++) {
    XM_SAMPLE& sample = instrument.samples[s];
    sample.driver = driver_;
    // The driver reads length frames; a body the file cannot hold fails
    // before the driver is asked for a block of the stored length.
    const uint64_t read = uint64_t{sample.length} * ((sample.flags & SF_16BIT) ? 2 : 1);
    if (position + read > static_cast<uint64_t>(fileSize_)) Fatal("sample body corrupted");
    sample.handle = static_cast<int16_t>(
        driver_->SampleLoad(in, static_cast<int>(sample.length), static_cast<int>(sample.loopStart),
                            static_cast<int>(sample.loopEnd), sample.flags));
    position += sample.byteLength;
    in->Seek(static_cast<int>(position < static_cast<uint64_t>(fileSize_) ? position : fileSize_),
             0);
  }
}
