// Loading of a MOD file: header with 31 sample headers and the order table,
// the patterns (periods turned into note numbers), then the sample bodies.
#include <cstring>

#include "formats/mod/mod_module.h"
#include "formats/mod/mod_tables.h"
#include "input/fatal.h"
#include "input/qinput.h"
#include "mixer/flags.h"
#include "mixer/qdriver.h"

QMODULE_MOD::QMODULE_MOD(QDRIVER* driver, QINPUT* stream, const MOD_PLAY_RULES& rules)
    : QMODULE_ENGINE(driver, stream), rules(rules) {
  formatName_ = "Protracker";
  speed = 6;
  tempo = 125;
  stream_->SetLittleEndian(0);
  fileSize_ = stream_->Size();
  stream_->Rewind();
  ReadHeader();
  ReadPatterns();
  LoadSampleBodies();
  numPatterns_ = patternCount;
}

QMODULE_MOD::~QMODULE_MOD() {
  Stop();
  for (MOD_SAMPLE& sample : samples)
    if (sample.handle >= 0 && sample.driver) sample.driver->SampleUnload(sample.handle);
}

void QMODULE_MOD::ReadHeader() {
  stream_->ReadText(songName, 20);
  for (MOD_SAMPLE& sample : samples) ReadSampleHeader(sample);
  songLength = static_cast<uint8_t>(stream_->GetByte());
  stream_->GetByte();  // restart position, not used
  stream_->Read(orders, kModOrderCount);
  char signature[4] = {};
  stream_->Read(signature, 4);
  if (stream_->Eof()) Fatal("Header too short");

  channelCount = static_cast<uint16_t>(ModSignatureChannels(signature));
  if (channelCount == 0) Fatal("Unknown type of module");
  if (!ModProtrackerSignature(signature)) rules = MOD_PLAY_RULES{};

  // Positions past the order table's 128 entries cannot be played.
  if (songLength > kModOrderCount) songLength = kModOrderCount;
  int highest = 0;
  for (uint8_t order : orders)
    if (order > highest) highest = order;
  patternCount = static_cast<uint16_t>(highest + 1);
}

void QMODULE_MOD::ReadSampleHeader(MOD_SAMPLE& sample) {
  stream_->ReadText(sample.name, 22);
  sample.length = stream_->ReadWord() * 2u;
  sample.finetune = static_cast<uint8_t>(stream_->GetByte());
  sample.volume = static_cast<uint8_t>(stream_->GetByte());
  sample.loopStart = stream_->ReadWord() * 2u;
  const uint32_t loopWords = stream_->ReadWord();
  sample.loopEnd = sample.loopStart + loopWords * 2;
  sample.flags = loopWords > 1 ? SF_SIGNED | SF_LOOP : SF_SIGNED;
  if (sample.loopEnd > sample.length) sample.loopEnd = sample.length;
  // A loop that lies wholly past the end cannot play (and would leave the
  // mixer a loop end below its start): the sample plays once instead.
  if ((sample.flags & SF_LOOP) && sample.loopStart >= sample.loopEnd) sample.flags = SF_SIGNED;
  // Above 64 the 8-bit driver volume would wrap round.
  if (sample.volume > 64) sample.volume = 64;
}

// Blocks are asked for only when the file holds what goes into them; a
// section that runs past the end fails as its reading would.
bool QMODULE_MOD::FileHolds(int bytes) {
  return static_cast<int64_t>(stream_->Tell()) + bytes <= fileSize_;
}

void QMODULE_MOD::ReadPatterns() {
  patterns.resize(patternCount);
  for (std::vector<MOD_CELL>& cells : patterns) {
    if (!FileHolds(kModRows * channelCount * 4)) Fatal("EOF while reading pattern data");
    cells.resize(static_cast<std::size_t>(kModRows * channelCount));
    ReadPattern(cells.data());
    if (stream_->Eof()) Fatal("EOF while reading pattern data");
  }
}

// A pattern is read in one piece: a read for each cell would cost more
// than all the decoding.
void QMODULE_MOD::ReadPattern(MOD_CELL* cells) {
  // A file stream leaves bytes past its end unwritten.
  uint8_t bytes[kModRows * kModMaxChannels * 4] = {};
  const int count = kModRows * channelCount;
  stream_->Read(bytes, count * 4);
  for (int i = 0; i < count; i++) {
    const uint8_t* b = bytes + 4 * i;
    MOD_CELL& cell = cells[i];
    cell.sample = static_cast<uint8_t>((b[0] & 16) | (b[2] >> 4));
    cell.note = static_cast<uint8_t>(ModNoteFromPeriod((b[0] & 15) * 256 + b[1]));
    cell.effect = b[2] & 15;
    cell.info = b[3];
  }
}

void QMODULE_MOD::LoadSampleBodies() {
  for (MOD_SAMPLE& sample : samples) {
    sample.driver = driver_;
    if (!FileHolds(static_cast<int>(sample.length))) Fatal("sample body corrupted");
    sample.handle = driver_->SampleLoad(stream_, static_cast<int>(sample.length),
                                        static_cast<int>(sample.loopStart),
                                        static_cast<int>(sample.loopEnd), sample.flags);
    if (stream_->Eof()) Fatal("sample body corrupted");
  }
}
