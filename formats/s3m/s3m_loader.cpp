// Reading an S3M file: header, order list and parapointers, channel
// panning and voice map, sample headers and bodies, packed patterns.
#include <algorithm>
#include <cstring>

#include "formats/s3m/s3m_module.h"
#include "formats/s3m/s3m_tables.h"
#include "input/fatal.h"
#include "input/qinput.h"
#include "input/sample_bodies.h"
#include "mixer/flags.h"
#include "mixer/qdriver.h"

namespace {

void Skip(QINPUT* in, int count) {
  for (int i = 0; i < count; i++) in->GetByte();
}

// 32 channels of 5 bytes and a lead byte on each of 64 rows, and the row
// ends: the longest pattern the tracker writes.
constexpr int kS3mFullPatternLength = kS3mRows * (kS3mFileChannels * 6 + 1);
constexpr int kAdlibFirstSetting = 16;
constexpr int kAdlibLastSetting = 29;
constexpr int kLowestHeaderTempo = 32;
constexpr int kScreamTrackerId = 1;   // high nibble of the tracker version
constexpr int kImpulseTrackerId = 3;  // high nibble of the tracker version
constexpr uint16_t kAmigaLimitsFlag = 0x10;
constexpr uint16_t kFastSlidesFlag = 0x40;
constexpr uint16_t kFastSlidesVersion = 0x1300;  // 3.00 always slid on the first tick

}  // namespace

S3M_SAMPLE::~S3M_SAMPLE() {
  if (handle >= 0 && driver) driver->SampleUnload(handle);
}

QMODULE_S3M::QMODULE_S3M(QDRIVER* driver, QINPUT* stream, const S3M_PLAY_RULES& rules)
    : QMODULE_ENGINE(driver, stream), rules(rules) {
  formatName_ = "Screamtracker III";
  noteTable = NotePeriodTable;
  std::memset(orderList, kS3mOrderEnd, sizeof orderList);
  uint16_t sampleFormat = 0;
  uint8_t panMarker = 0;
  ReadHeader(&sampleFormat, &panMarker);
  ReadOrdersAndParapointers();
  SettlePanning(panMarker);
  BuildChannelMap();
  LoadSamples(sampleFormat);
  // Assigning an empty vector gives the block back, as clear() would not.
  sampleParapointers = std::vector<uint16_t>();
  LoadPatterns();
  patternParapointers = std::vector<uint16_t>();
  numPatterns_ = patternCount;
}

QMODULE_S3M::~QMODULE_S3M() {
  Stop();
  ClearLastToFirst(samples);
}

void QMODULE_S3M::ReadHeader(uint16_t* sampleFormat, uint8_t* panMarker) {
  QINPUT* in = stream_;
  in->SetLittleEndian(1);
  // The size bounds the sample bodies and patterns before any is allocated.
  fileSize_ = in->Size();
  in->Rewind();
  in->ReadText(songName, 28);
  in->GetByte();  // end-of-text byte
  songType = static_cast<uint8_t>(in->GetByte());
  in->ReadWord();  // reserved
  orderCount = in->ReadWord();
  sampleCount = in->ReadWord();
  patternCount = in->ReadWord();
  songFlags = in->ReadWord();
  trackerVersion = in->ReadWord();
  *sampleFormat = in->ReadWord();
  Skip(in, 4);  // "SCRM", already tested
  headerGlobalVolume = static_cast<uint8_t>(in->GetByte());
  initialSpeed = static_cast<uint8_t>(in->GetByte());
  initialTempo = static_cast<uint8_t>(in->GetByte());
  masterVolume = static_cast<uint8_t>(in->GetByte());
  in->GetByte();  // click-removal count
  *panMarker = static_cast<uint8_t>(in->GetByte());
  Skip(in, 8);     // reserved
  in->ReadWord();  // special pointer
  in->Read(channelSettings, kS3mFileChannels);
  if (in->Eof()) Fatal("Header too short");
  if (orderCount > kS3mMaxOrders) Fatal("Too many song positions");
  // A tempo of 0 would stop the clock; play such songs at the usual 125.
  if (initialTempo == 0) initialTempo = 125;
  // The tracker starts such songs at its own defaults.
  if (rules.trackerHeaderDefaults && initialTempo < kLowestHeaderTempo) initialTempo = 125;
  if (rules.trackerHeaderDefaults && initialSpeed == 0) initialSpeed = 6;
  fastSlides = rules.fastVolumeSlides &&
               ((songFlags & kFastSlidesFlag) != 0 || trackerVersion == kFastSlidesVersion);
  amigaLimits = rules.amigaLimits && (songFlags & kAmigaLimitsFlag) != 0;
  if (rules.equalTemperamentForImpulseFiles && trackerVersion >> 12 == kImpulseTrackerId)
    noteTable = EqualTemperedPeriodTable;
}

void QMODULE_S3M::ReadOrdersAndParapointers() {
  QINPUT* in = stream_;
  in->Read(orderList, orderCount);
  sampleParapointers.resize(sampleCount);
  in->ReadWords(sampleParapointers.data(), sampleCount);
  // Pattern parapointers the file does not hold would read as 0, giving
  // empty patterns, which is what a pattern past the count plays as too:
  // only those it holds are counted. The stream moves past all of them.
  const int start = in->Tell();
  const int held = fileSize_ > start ? (fileSize_ - start) / 2 : 0;
  const int declared = patternCount;
  if (patternCount > held) patternCount = static_cast<uint16_t>(held);
  patternParapointers.resize(patternCount);
  in->ReadWords(patternParapointers.data(), patternCount);
  if (declared > patternCount) in->Seek(start + 2 * declared, 0);
}

void QMODULE_S3M::SettlePanning(uint8_t panMarker) {
  std::memset(channelPanning, 0, sizeof channelPanning);
  if (panMarker == 252) stream_->Read(channelPanning, kS3mFileChannels);
  const int step = rules.trackerPanning ? kS3mTrackerPanStep : 16;
  const bool mono = rules.trackerPanning && !(masterVolume & kS3mStereoBit);
  for (int c = 0; c < kS3mFileChannels; c++) {
    const uint8_t stored = channelPanning[c];
    const uint8_t setting = channelSettings[c];
    if (mono)
      channelPanning[c] = 128;
    else if (stored & 0x20)
      channelPanning[c] = static_cast<uint8_t>((stored & 15) * step);
    else
      channelPanning[c] = static_cast<uint8_t>(setting <= 7    ? 3 * step
                                               : setting <= 15 ? 12 * step
                                                               : 128);
  }
}

// Voices are numbered by first appearance of each PCM setting 0..15, so
// channels sharing a setting share a voice and there are at most 16.
void QMODULE_S3M::BuildChannelMap() {
  std::memset(channelMap, 255, sizeof channelMap);
  voiceCount = 0;
  for (int c = 0; c < kS3mFileChannels; c++) {
    if (channelSettings[c] > 15 || channelMap[c] != 255) continue;
    for (int later = c; later < kS3mFileChannels; later++)
      if (channelSettings[later] == channelSettings[c]) channelMap[later] = voiceCount;
    voiceCount++;
  }
  channelCount = voiceCount;
  if (!rules.adlibChannelsRunCommands) return;
  for (int c = 0; c < kS3mFileChannels; c++)
    if (channelSettings[c] >= kAdlibFirstSetting && channelSettings[c] <= kAdlibLastSetting)
      channelMap[c] = channelCount++;
}

void QMODULE_S3M::LoadSamples(uint16_t sampleFormat) {
  samples = std::vector<S3M_SAMPLE>(sampleCount);
  SAMPLE_BODIES bodies;
  for (int i = 0; i < sampleCount; i++) {
    S3M_SAMPLE& sample = samples[i];
    sample.driver = driver_;
    sample.flags = static_cast<uint16_t>(sampleFormat == 1 ? static_cast<unsigned>(SF_SIGNED) : 0u);
    LoadSample(sample, sampleParapointers[i], bodies);
  }
  // The tracker gives every sample a GUS address: 1 on a Sound Blaster, a
  // real one on a Gravis UltraSound. Other trackers that write its version
  // number leave them at 0.
  screamTracker = trackerVersion >> 12 == kScreamTrackerId && highestGusAddress_ != 0;
  soundBlaster = rules.soundBlasterSamples && screamTracker && highestGusAddress_ == 1;
}

void QMODULE_S3M::LoadSample(S3M_SAMPLE& sample, uint16_t parapointer, SAMPLE_BODIES& bodies) {
  if (parapointer == 0) {
    if (rules.acceptTrackerFiles) return;  // an empty slot
    Fatal("Zero sample paraptr");
  }
  QINPUT* in = stream_;
  in->Seek(parapointer * 16, 0);
  in->GetByte();  // instrument type
  Skip(in, 12);   // DOS file name
  const uint32_t pointerHigh = static_cast<uint32_t>(in->GetByte()) & 0xFF;
  const uint32_t pointerLow = in->ReadWord();
  sample.length = in->ReadDword();
  sample.loopStart = in->ReadDword();
  sample.loopEnd = in->ReadDword();
  sample.volume = static_cast<uint8_t>(in->GetByte());
  in->GetByte();  // reserved
  in->GetByte();  // packing scheme: bodies are always raw
  const int flagBits = in->GetByte();
  sample.c2Speed = in->ReadDword();
  Skip(in, 4);  // reserved
  highestGusAddress_ = std::max<uint16_t>(highestGusAddress_, in->ReadWord());
  Skip(in, 6);  // the tracker's own bookkeeping
  in->ReadText(sample.name, 28);
  char signature[4] = {};
  in->Read(signature, 4);

  if (flagBits & 1) sample.flags |= SF_LOOP;
  if (flagBits & 4) sample.flags |= SF_16BIT;
  // Louder than 64 would wrap the driver volume around.
  if (sample.volume > 64) sample.volume = 64;
  if (std::memcmp(signature, "SCRS", 4) != 0) sample.length = 0;
  if (sample.length == 0) return;

  // A body that the file cannot hold ends the load before the driver is
  // asked for a block of the stored (32-bit, untrusted) length.
  const uint64_t offset = static_cast<uint64_t>((pointerHigh << 16) | pointerLow) * 16;
  const uint64_t bytes = static_cast<uint64_t>(sample.length) * ((sample.flags & SF_16BIT) ? 2 : 1);
  if (offset + bytes > static_cast<uint64_t>(fileSize_)) Fatal("sample body corrupted");
  // Headers that share a stored body share its converted copy, or get their
  // own within the budget (the sample stays silent past it).
  const SAMPLE_BODIES::Body body{offset,           bytes,          sample.length,
                                 sample.loopStart, sample.loopEnd, sample.flags};
  const int shared = bodies.Shared(body);
  if (shared >= 0) {
    sample.handle = shared;
    sample.driver = nullptr;  // the first holder gives it back
    return;
  }
  if (!bodies.Admit(body, bytes)) return;
  in->Seek(static_cast<int>(offset), 0);
  sample.handle =
      driver_->SampleLoad(in, static_cast<int>(sample.length), static_cast<int>(sample.loopStart),
                          static_cast<int>(sample.loopEnd), sample.flags);
  bodies.Loaded(body, sample.handle);
}

void QMODULE_S3M::LoadPatterns() {
  patterns.resize(patternCount + 1u);
  // Only the order list reaches a pattern. The data of the others is never
  // played, so it is not kept: thousands of headers on one stored pattern
  // would otherwise each take a copy.
  bool played[kS3mMaxOrders] = {};
  for (int i = 0; i < orderCount; i++) played[orderList[i]] = true;
  for (int i = 0; i < patternCount; i++)
    LoadPattern(patterns[i], patternParapointers[i], i < kS3mMaxOrders && played[i]);
  LoadPattern(patterns[patternCount], 0, false);
}

void QMODULE_S3M::LoadPattern(S3M_PATTERN& pattern, uint16_t parapointer, bool played) {
  int length = 0;
  const int offset = parapointer * 16 + 2;
  if (parapointer != 0) {
    stream_->Seek(offset - 2, 0);
    length = stream_->ReadWord();
  }
  const int longest = rules.acceptTrackerFiles ? kS3mFullPatternLength : kS3mMaxPatternLength;
  if (length > longest) Fatal("Illegal pattern");
  // Only the bytes the file holds are kept; the rows they do not reach are
  // empty. Without data every row is just its end marker.
  const int held = fileSize_ > offset ? fileSize_ - offset : 0;
  const int stored = played ? (length < held ? length : held) : 0;
  pattern.size = static_cast<uint16_t>(stored != 0 ? stored : kS3mRows);
  pattern.data = std::make_unique<uint8_t[]>(pattern.size);
  if (stored != 0) stream_->Read(pattern.data.get(), stored);
  S3mBuildRowIndex(pattern.data.get(), pattern.size, pattern.rowIndex);
}

const char* QMODULE_S3M::GetSampleName(int index) {
  if (index < 0 || index >= sampleCount) return nullptr;
  return samples[index].name;
}
