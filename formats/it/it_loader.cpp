// Reading an IT file: header, order list and offset lists, edit history,
// MIDI configuration, message and patterns, and the queries on what was
// read. Instruments and samples have files of their own.
#include <algorithm>
#include <cstring>

#include "formats/it/it_module.h"
#include "formats/it/it_read.h"
#include "input/fatal.h"
#include "input/qinput.h"
#include "mixer/qdriver.h"

using it_read::Byte;

// The header comes first because its counts and offset tables steer every later step. Sample mode
// instruments come last: they replace whatever LoadInstruments read, take their number from
// sampleCount and set instrumentCount to it. A song in sample mode still has its file instruments
// read and checked.
QMODULE_IT::QMODULE_IT(QDRIVER* driver, QINPUT* stream, const IT_PLAY_RULES& rules)
    : QMODULE_ENGINE(driver, stream), rules(rules) {
  ReadHeader();
  if (instrumentCount != 0) LoadInstruments();
  if (sampleCount != 0) LoadSamples();
  LoadPatterns();
  if (!UsesInstruments()) MakeSampleModeInstruments();
  numPatterns_ = patternCount;
}

QMODULE_IT::~QMODULE_IT() {
  Stop();
  // In sample order; the records' own release then finds nothing left.
  // Headers that share another's body hold no driver and release nothing.
  for (IT_SAMPLE& sample : samples) {
    if (sample.handle >= 0 && sample.driver) driver_->SampleUnload(sample.handle);
    sample.handle = -1;
  }
}

// Reads straight through from the start of the file, as orders, offset tables, edit history and
// macros follow one another with no offsets of their own. Only the message is reached by an
// offset, so it is read last.
void QMODULE_IT::ReadHeader() {
  QINPUT* in = stream_;
  formatName_ = "Impulse Tracker";
  in->SetLittleEndian(1);
  // The size taken here bounds the offsets that the loading steps check against it.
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
  // Prefilled with the end code, so entries a short read leaves untouched never count as patterns.
  orders.assign(orderCount, kItOrderEnd);
  if (orderCount != 0) in->Read(orders.data(), orderCount);
  // 254 skips and 255 ends, so a list made of these alone, or an empty one, has nothing to play.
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
    // Steps over 8 bytes per entry, 24 for three entries, so that the stream stands at the macros
    // for ReadMidiConfig.
    in->Seek(8 * entries, 1);
  }
  ReadMidiConfig();
  if (specialFlags & kItSpecialMessage) ReadMessage();
}

// Expects the stream right behind the edit history. The stored form is 9 + 16 + 128 text fields of
// 32 bytes, 4896 bytes in all.
void QMODULE_IT::ReadMidiConfig() {
  if (!(specialFlags & kItSpecialMidiConfig)) {
    if (rules.trackerDefaultMacros)
      ItTrackerDefaultMacros(midi);
    else
      ItDefaultMacros(midi);
    return;
  }
  auto read = [&](IT_MACRO& macro) {
    // Zeroed for each field, so one the file no longer holds parses to a lone end code.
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
    // With an offset of 1000 in a file of 1200 bytes, a length of 300 becomes 200. The result
    // never exceeds the 16-bit length it started from, so the cast loses nothing.
    messageLength = static_cast<uint16_t>(
        std::min<uint64_t>(messageLength, static_cast<uint64_t>(fileSize_) - messageOffset));
  }
  // The extra byte is the closing NUL; a message of length 0 still gets it.
  message.assign(static_cast<std::size_t>(messageLength) + 1, 0);
  if (messageLength == 0) return;
  stream_->Seek(static_cast<int>(messageOffset), 0);
  stream_->ReadText(message.data(), messageLength);
}

void QMODULE_IT::LoadPatterns() {
  patterns.resize(static_cast<std::size_t>(patternCount) + 1);
  // Order entries are bytes, so patterns past 255 cannot be named. Unnamed ones get offset 0 and
  // become empty without being read, so a damaged pattern that no order names does not stop the
  // song from loading.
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
    // Limited to the file size before the cast, as a large 32-bit offset would not fit an int.
    stream_->Seek(static_cast<int>(std::min<uint64_t>(offset, static_cast<uint64_t>(fileSize_))),
                  0);
    const uint16_t length = stream_->ReadWord();
    const uint16_t rows = stream_->ReadWord();
    stream_->ReadDword();  // reserved
    // 32 to 200 rows normally, 1 to 1024 under the tracker's rules.
    const int fewest = rules.anyPatternLength ? kItAccurateMinRows : kItMinRows;
    const int most = rules.anyPatternLength ? kItAccurateMaxRows : kItMaxRows;
    if (length == 0 || rows < fewest || rows > most) Fatal("Invalid pattern");
    // Bytes past the end of the file read as row ends.
    packed.assign(length, 0);
    stream_->Read(packed.data(), length);
    ItDecodePattern(packed.data(), length, rows, pattern);
  }
  // The spare record behind the last pattern, at index patternCount.
  ItMakeEmptyPattern(patterns.back());
}

const IT_SAMPLE* QMODULE_IT::SampleAt(int s) const {
  return s >= 1 && s <= sampleCount ? &samples[s - 1] : nullptr;
}

// Bounded by the records held, not by instrumentCount, which also counts the instruments past 255
// that keep only a name.
const IT_INSTRUMENT* QMODULE_IT::InstrumentAt(int i) const {
  return i >= 1 && i <= static_cast<int>(instruments.size())
             ? &instruments[static_cast<std::size_t>(i - 1)]
             : nullptr;
}

int QMODULE_IT::GetMessage(char* destination, int length) {
  // A length of 0 asks for the size, without the NUL, and leaves destination alone. The header can
  // give a length without the message flag; message is then empty and the answer is 0.
  if (length == 0) return message.empty() ? 0 : messageLength;
  const char* text = message.empty() ? "" : message.data();
  std::strncpy(destination, text, static_cast<std::size_t>(length));
  return messageLength;
}

