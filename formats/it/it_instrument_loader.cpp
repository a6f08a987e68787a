// Reading IT instruments in the new and the old layout with their envelope
// nodes, and the instruments a song in sample mode plays with.
#include <algorithm>
#include <cstring>

#include "formats/it/it_module.h"
#include "formats/it/it_read.h"
#include "input/fatal.h"
#include "input/qinput.h"

using it_read::Byte;
using it_read::Skip;
using it_read::TagIs;

namespace {

constexpr int kNewLayoutAbove = 0x1FF;
// Per-tick tables stay small and their 16-bit arithmetic in range.
constexpr uint16_t kMaxNodeTick = 32767;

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

}  // namespace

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
      std::memcpy(unreachableInstrumentNames.back().data(), instrument.name,
                  sizeof instrument.name);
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
      instrument.keyboard[n] =
          IT_KEYBOARD_ENTRY{static_cast<uint8_t>(n), static_cast<uint8_t>(s + 1)};
  }
  // Instruments past 255 have empty names, like every one of sample mode.
  unreachableInstrumentNames.resize(sampleCount - instruments.size());
  instrumentCount = sampleCount;
}

const char* QMODULE_IT::GetInstrumentName(int index) {
  if (index < 0 || index >= instrumentCount) return nullptr;
  if (index >= kItReachableRecords)
    return unreachableInstrumentNames[static_cast<std::size_t>(index - kItReachableRecords)].data();
  return instruments[static_cast<std::size_t>(index)].name;
}

