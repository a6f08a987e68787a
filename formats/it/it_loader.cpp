// Reading an IT file: header, order list and offset lists, edit history,
// MIDI configuration, message, instruments in both layouts, sample headers
// and bodies, patterns; and the instruments of a song in sample mode.
#include <algorithm>
#include <cstring>
#include <new>

#include "formats/it/it_module.h"
#include "input/fatal.h"
#include "input/qinput.h"
#include "input/sample_bodies.h"
#include "mixer/flags.h"
#include "mixer/qdriver.h"

namespace {

constexpr int kNewLayoutAbove = 0x1FF;
// Per-tick tables stay small and their 16-bit arithmetic in range.
constexpr uint16_t kMaxNodeTick = 32767;
constexpr uint32_t kCompressedBlock8 = 0x8000;
constexpr uint32_t kCompressedBlock16 = 0x4000;

uint8_t Byte(QINPUT* in) { return static_cast<uint8_t>(in->GetByte() & 0xFF); }

void Skip(QINPUT* in, int count) {
  for (int i = 0; i < count; i++) in->GetByte();
}

bool TagIs(QINPUT* in, const char* tag) {
  char read[4] = {};
  if (!in->Read(read, 4)) return false;
  return std::memcmp(read, tag, 4) == 0;
}

// Loop and sustain nodes past the last node count as the last node, and
// node ticks neither fall nor pass kMaxNodeTick, so an envelope walk always
// stays inside its table.
void SettleEnvelope(IT_ENVELOPE& envelope) {
  if (envelope.nodeCount > kItEnvelopeNodes) envelope.nodeCount = kItEnvelopeNodes;
  if (envelope.nodeCount == 0) {
    envelope.flags = 0;
    return;
  }
  const uint8_t last = static_cast<uint8_t>(envelope.nodeCount - 1);
  for (int n = 0; n < envelope.nodeCount; n++)
    envelope.nodes[n].tick = std::min(envelope.nodes[n].tick, kMaxNodeTick);
  for (uint8_t* node : {&envelope.loopBegin, &envelope.loopEnd, &envelope.sustainBegin,
                        &envelope.sustainEnd})
    *node = std::min(*node, last);
  for (int n = 1; n < envelope.nodeCount; n++)
    envelope.nodes[n].tick = std::max(envelope.nodes[n].tick, envelope.nodes[n - 1].tick);
}

void ReadEnvelope(QINPUT* in, IT_ENVELOPE& envelope) {
  envelope.flags = Byte(in);
  envelope.nodeCount = Byte(in);
  envelope.loopBegin = Byte(in);
  envelope.loopEnd = Byte(in);
  envelope.sustainBegin = Byte(in);
  envelope.sustainEnd = Byte(in);
  for (IT_ENVELOPE_NODE& node : envelope.nodes) {
    node.value = Byte(in);
    node.tick = in->ReadWord();
  }
  in->GetByte();  // reserved
}

void ReadNewLayout(QINPUT* in, IT_INSTRUMENT& instrument) {
  in->Read(instrument.fileName, 13);
  instrument.newNoteAction = Byte(in);
  instrument.duplicateCheckType = Byte(in);
  instrument.duplicateCheckAction = Byte(in);
  instrument.fadeOut = in->ReadWord();
  instrument.pitchPanSeparation = static_cast<int8_t>(Byte(in));
  instrument.pitchPanCentre = Byte(in);
  instrument.globalVolume = Byte(in);
  instrument.defaultPan = Byte(in);
  instrument.randomVolumeVariation = Byte(in);
  instrument.randomPanVariation = Byte(in);
  instrument.trackerVersion = in->ReadWord();
  instrument.sampleCount = Byte(in);
  in->GetByte();  // reserved
  in->ReadText(instrument.name, 26);
  instrument.initialCutoff = Byte(in);
  instrument.initialResonance = Byte(in);
  Skip(in, 4);  // MIDI channel, program, bank
  for (IT_KEYBOARD_ENTRY& key : instrument.keyboard) {
    key.note = Byte(in);
    key.sample = Byte(in);
  }
  ReadEnvelope(in, instrument.volumeEnvelope);
  ReadEnvelope(in, instrument.panningEnvelope);
  ReadEnvelope(in, instrument.pitchEnvelope);
}

void ReadOldLayout(QINPUT* in, IT_INSTRUMENT& instrument) {
  IT_ENVELOPE_VOLUME& envelope = instrument.volumeEnvelope;
  in->Read(instrument.fileName, 13);
  envelope.flags = Byte(in);
  envelope.loopBegin = Byte(in);
  envelope.loopEnd = Byte(in);
  envelope.sustainBegin = Byte(in);
  envelope.sustainEnd = Byte(in);
  Skip(in, 2);
  instrument.fadeOut = static_cast<uint16_t>(in->ReadWord() * 2);
  instrument.newNoteAction = Byte(in);
  Byte(in);  // duplicate note check, not used
  instrument.trackerVersion = in->ReadWord();
  instrument.sampleCount = Byte(in);
  in->GetByte();  // reserved
  in->ReadText(instrument.name, 26);
  Skip(in, 6);
  for (IT_KEYBOARD_ENTRY& key : instrument.keyboard) {
    key.note = Byte(in);
    key.sample = Byte(in);
  }
  Skip(in, 200);  // precomputed volume envelope
  envelope.nodeCount = 0;
  for (int n = 0; n < kItEnvelopeNodes; n++) {
    const uint8_t tick = Byte(in);
    const uint8_t value = Byte(in);
    if (tick == 255 || value == 255) break;
    envelope.nodes[n] = IT_ENVELOPE_NODE{value, tick};
    envelope.nodeCount++;
  }
  // The fields this layout lacks keep the record's defaults.
}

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

QMODULE_IT::QMODULE_IT(QDRIVER* driver, QINPUT* stream) : QMODULE(driver, stream) {
  for (int v = 0; v < kItVoices; v++) {
    voices[v].module = this;
    channels[v].module = this;
  }
  ReadHeader();
  if (instrumentCount != 0) LoadInstruments();
  if (sampleCount != 0) LoadSamples();
  LoadPatterns();
  if (!UsesInstruments()) MakeSampleModeInstruments();
}

QMODULE_IT::~QMODULE_IT() {
  Stop();
  // In sample order; the records' own release then finds nothing left.
  // Headers that share another's body hold no driver and release nothing.
  for (int s = 0; s < sampleCount && samples; s++) {
    if (samples[s].handle >= 0 && samples[s].driver) driver_->SampleUnload(samples[s].handle);
    samples[s].handle = -1;
  }
  delete[] samples;
}

void QMODULE_IT::ReadHeader() {
  QINPUT* in = stream_;
  formatName_ = "Impulse Tracker";
  in->SetLittleEndian(1);
  in->Seek(0, 2);
  fileSize_ = in->Tell();
  in->Rewind();
  char tag[4] = {};
  in->Read(tag, 4);
  if (std::memcmp(tag, "IMPI", 4) == 0) Fatal("Old impulse formats are not supported");
  if (std::memcmp(tag, "ziRC", 4) == 0) Fatal("Can't load compressed modules");
  in->ReadText(songName, 26);
  in->ReadWord();  // row highlight
  orderCount = in->ReadWord();
  instrumentCount = in->ReadWord();
  sampleCount = in->ReadWord();
  patternCount = in->ReadWord();
  createdWith = in->ReadWord();
  compatibleWith = in->ReadWord();
  songFlags = in->ReadWord();
  specialFlags = in->ReadWord();
  initialGlobalVolume = Byte(in);
  mixVolume = Byte(in);
  initialSpeed = Byte(in);
  initialTempo = Byte(in);
  panSeparation = Byte(in);
  Byte(in);  // pitch wheel depth
  messageLength = in->ReadWord();
  messageOffset = in->ReadDword();
  in->ReadDword();  // reserved
  in->Read(channelPan, kItChannels);
  in->Read(channelVolume, kItChannels);
  // Volumes past their ranges would wrap the voice level around.
  initialGlobalVolume = std::min<uint8_t>(initialGlobalVolume, 128);
  for (uint8_t& volume : channelVolume) volume = std::min<uint8_t>(volume, 64);
  orders.assign(orderCount, kItOrderEnd);
  if (orderCount != 0) in->Read(orders.data(), orderCount);
  const bool playable =
      std::any_of(orders.begin(), orders.end(), [](uint8_t entry) { return entry <= 253; });
  if (!playable) Fatal("Nothing to play, no orders");
  instrumentOffsets.assign(instrumentCount, 0);
  sampleOffsets.assign(sampleCount, 0);
  patternOffsets.assign(patternCount, 0);
  if (instrumentCount != 0) in->ReadDwords(instrumentOffsets.data(), instrumentCount);
  if (sampleCount != 0) in->ReadDwords(sampleOffsets.data(), sampleCount);
  if (patternCount != 0) in->ReadDwords(patternOffsets.data(), patternCount);
  if (in->Eof()) Fatal("Header too short");
  if (specialFlags & kItSpecialEditHistory) {
    const uint16_t entries = in->ReadWord();
    in->Seek(8 * entries, 1);
  }
  ReadMidiConfig();
  if (specialFlags & kItSpecialMessage) ReadMessage();
}

void QMODULE_IT::ReadMidiConfig() {
  if (!(specialFlags & kItSpecialMidiConfig)) {
    ItDefaultMacros(midi);
    return;
  }
  auto read = [&](IT_MACRO& macro) {
    char text[32] = {};
    stream_->Read(text, 32);
    macro = ItParseMacro(text);
  };
  for (IT_MACRO& macro : midi.global) read(macro);
  for (IT_MACRO& macro : midi.parametered) read(macro);
  for (IT_MACRO& macro : midi.fixed) read(macro);
}

// A message cut by the end of the file keeps what the file holds.
void QMODULE_IT::ReadMessage() {
  if (messageOffset >= static_cast<uint64_t>(fileSize_)) {
    messageLength = 0;
  } else {
    messageLength = static_cast<uint16_t>(
        std::min<uint64_t>(messageLength, static_cast<uint64_t>(fileSize_) - messageOffset));
  }
  message.assign(static_cast<std::size_t>(messageLength) + 1, 0);
  if (messageLength == 0) return;
  stream_->Seek(static_cast<int>(messageOffset), 0);
  stream_->ReadText(message.data(), messageLength);
}

void QMODULE_IT::LoadInstruments() {
  // Only the first 255 can be played; of the others the name is kept.
  instruments.resize(std::min<int>(instrumentCount, kItReachableRecords));
  IT_INSTRUMENT unreachable;
  for (int i = 0; i < instrumentCount; i++) {
    const bool reachable = i < kItReachableRecords;
    IT_INSTRUMENT& instrument = reachable ? instruments[static_cast<std::size_t>(i)] : unreachable;
    const uint32_t offset = instrumentOffsets[static_cast<std::size_t>(i)];
    if (offset >= static_cast<uint64_t>(fileSize_)) Fatal("Not an instrument");
    stream_->Seek(static_cast<int>(offset), 0);
    if (!TagIs(stream_, "IMPI")) Fatal("Not an instrument");
    if (compatibleWith > kNewLayoutAbove)
      ReadNewLayout(stream_, instrument);
    else
      ReadOldLayout(stream_, instrument);
    if (!reachable) {
      unreachableInstrumentNames.emplace_back();
      std::memcpy(unreachableInstrumentNames.back().data(), instrument.name, sizeof instrument.name);
      continue;
    }
    instrument.globalVolume = std::min<uint8_t>(instrument.globalVolume, 128);
    for (IT_ENVELOPE* envelope : {static_cast<IT_ENVELOPE*>(&instrument.volumeEnvelope),
                                  static_cast<IT_ENVELOPE*>(&instrument.panningEnvelope),
                                  static_cast<IT_ENVELOPE*>(&instrument.pitchEnvelope)}) {
      SettleEnvelope(*envelope);
      envelope->BuildTable();
    }
  }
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

void QMODULE_IT::LoadPatterns() {
  patterns.resize(static_cast<std::size_t>(patternCount) + 1);
  bool named[256] = {};
  for (uint8_t entry : orders) named[entry] = true;
  std::vector<uint8_t> packed;
  for (int p = 0; p < patternCount; p++) {
    uint32_t& offset = patternOffsets[static_cast<std::size_t>(p)];
    if (p > 255 || !named[p]) offset = 0;
    IT_PATTERN& pattern = patterns[static_cast<std::size_t>(p)];
    if (offset < 1) {
      ItMakeEmptyPattern(pattern);
      continue;
    }
    stream_->Seek(static_cast<int>(std::min<uint64_t>(offset, static_cast<uint64_t>(fileSize_))), 0);
    const uint16_t length = stream_->ReadWord();
    const uint16_t rows = stream_->ReadWord();
    stream_->ReadDword();  // reserved
    if (length == 0 || rows < kItMinRows || rows > kItMaxRows) Fatal("Invalid pattern");
    // Bytes past the end of the file read as row ends.
    packed.assign(length, 0);
    stream_->Read(packed.data(), length);
    ItDecodePattern(packed.data(), length, rows, pattern);
  }
  ItMakeEmptyPattern(patterns.back());
}

void QMODULE_IT::MakeSampleModeInstruments() {
  // The file's instruments go first, so both tables are never held at once.
  instruments.clear();
  instruments.shrink_to_fit();
  unreachableInstrumentNames.clear();
  instruments.resize(std::min<int>(sampleCount, kItReachableRecords));
  for (std::size_t s = 0; s < instruments.size(); s++) {
    IT_INSTRUMENT& instrument = instruments[s];
    instrument.sampleCount = 1;
    for (int n = 0; n < kItKeyboardNotes; n++)
      instrument.keyboard[n] = IT_KEYBOARD_ENTRY{static_cast<uint8_t>(n), static_cast<uint8_t>(s + 1)};
  }
  // Instruments past 255 have empty names, like every one of sample mode.
  unreachableInstrumentNames.resize(sampleCount - instruments.size());
  instrumentCount = sampleCount;
}

const char* QMODULE_IT::GetInstrumentName(int index) {
  if (index >= kItReachableRecords)
    return unreachableInstrumentNames[static_cast<std::size_t>(index - kItReachableRecords)].data();
  return instruments[static_cast<std::size_t>(index)].name;
}

const IT_SAMPLE* QMODULE_IT::SampleAt(int s) const {
  return s >= 1 && s <= sampleCount ? &samples[s - 1] : nullptr;
}

const IT_INSTRUMENT* QMODULE_IT::InstrumentAt(int i) const {
  return i >= 1 && i <= static_cast<int>(instruments.size()) ? &instruments[static_cast<std::size_t>(i - 1)]
                                                              : nullptr;
}

int QMODULE_IT::GetMessage(char* destination, int length) {
  if (length == 0) return message.empty() ? 0 : messageLength;
  const char* text = message.empty() ? "" : message.data();
  std::strncpy(destination, text, static_cast<std::size_t>(length));
  return messageLength;
}
