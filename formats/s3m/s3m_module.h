// QMODULE_S3M: a Scream Tracker 3 song and its replay engine.
//
// Quirks kept on purpose, with the test that pins each (tests/formats/s3m):
// - S3M channels with the same channel setting share one voice; a later
//   channel's entry overwrites an earlier one's on the shared voice. A
//   channel without an entry on the row leaves the voice's cell alone, or
//   files that repeat settings on unused channels would lose whole voices
//   (S3mReplay.ChannelsWithTheSameSettingShareAVoiceAndTheLaterWins).
// - Position 0 is played as stored after Start, even when it is a marker
//   (S3mReplay.TheOrderListSkipsMarkersAndEndsAt255).
// - E/F/G share one memory; G stores its value times 4 and E/F read it raw
//   (S3mEffects.PortamentoAndVibratoMoveThePeriod, "E, F and G share one
//   memory").
// - D0F/DF0 slide on every tick, DFx/DxF only on tick 0
//   (S3mEffects.VolumeEffects, "D0F slides on tick 0 too").
// - The square waveform is 64/0, so square vibrato only raises the period
//   (S3mEffects.PortamentoAndVibratoMoveThePeriod, "square vibrato").
// - SBx without an SB0 first loops back to row 1 (the loop row starts at 0)
//   (S3mEffects.PatternLoops, "SB1 without SB0").
// - Position and row requests are bytes: a saved position or row wraps at
//   256 when it is restored (PositionRequests.EightBitRequestsKeepTheLowByte).
// Choices for what the format leaves open:
// - A note whose period cannot be formed (C2 speed 0, semitone 12..15) is
//   ignored as if the cell held no note.
// - A header tempo of 0 plays at 125; sample volumes above 64 count as 64.
// - Rows missing from short or cut pattern data are empty; an entry cut
//   short by the end of the data is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/s3m/s3m_play_rules.h"
#include "module/helpers.h"
#include "module/row_repeats.h"
#include "module/song_engine.h"

class SAMPLE_BODIES;

constexpr int kS3mFileChannels = 32;
constexpr int kS3mMaxVoices = 16;
constexpr int kS3mRows = 64;
constexpr int kS3mMaxOrders = 256;
constexpr int kS3mMaxPatternLength = 10560;
constexpr int kS3mOrderSkip = 254;
constexpr int kS3mOrderEnd = 255;
constexpr int kS3mNoteOff = 254;
constexpr int kS3mNoNote = 255;
constexpr int kS3mHighestPeriod = 32767;  // the tracker's lowest pitch
// The Amiga's range, B-5 to C-3, for songs that ask for it.
constexpr int kS3mAmigaLowestPeriod = 452;
constexpr int kS3mAmigaHighestPeriod = 3424;
constexpr int kS3mTrackerPanStep = 17;   // pan 15 is the right side alone
constexpr uint8_t kS3mStereoBit = 0x80;  // of the master volume
// The tracker's highest C2 speed (S3M_PLAY_RULES::c2SpeedLimit).
constexpr uint32_t kS3mHighestC2Speed = 65535;

// What silenced a channel that still has its volume: a note cut lets the
// next note or instrument number sound again, a note off only the next
// instrument number (S3M_PLAY_RULES::noteCutMutesUntilNote, noteOffMutesUntilInstrument).
constexpr uint8_t kS3mMutedByCut = 1;
constexpr uint8_t kS3mMutedByNoteOff = 2;

// The five values one channel has on one row.
struct S3M_CELL {
  uint8_t note = kS3mNoNote;
  uint8_t instrument = 0;
  uint8_t volume = 255;
  uint8_t command = 255;
  uint8_t info = 0;
};

// Playback state of one voice.
struct S3M_CHANNEL {
  int voice = -1;
  uint8_t tick = 0;
  uint8_t startRequest = 0;
  uint8_t retriggerStart = 0;  // the start asked for is a retrigger's
  uint8_t stopRequest = 0;
  uint8_t sample = 0;         // 1-based, 0 = none yet
  uint8_t sampleMissing = 0;  // the last instrument number was past the song's
  uint8_t muted = 0;          // kS3mMutedBy..., 0 for not
  uint8_t sampleChange = 0;   // an instrument number without a note, on a Sound Blaster
  uint32_t sampleOffset = 0;
  uint32_t noteStart = 0;  // where the last note started (S3M_PLAY_RULES::noteKeepsLastOffset)
  uint8_t pan = 0;
  int8_t outputVolume = 0;
  uint16_t outputPeriod = 0;
  uint8_t note = 0;
  uint16_t periodFromEffect = 0;
  uint16_t volumeFromEffect = 0;
  uint16_t offsetGiven = 0;
  uint8_t volumeSlideMemory = 0;
  uint16_t portamentoMemory = 0;
  uint8_t retriggerCountdown = 0;
  uint32_t c2Speed = 0;
  int8_t baseVolume = 0;
  uint16_t basePeriod = 0;
  uint16_t targetPeriod = 0;
  uint8_t waveformControl = 0;  // low nibble vibrato, high nibble tremolo
  uint8_t glissando = 0;        // S1x (S3M_PLAY_RULES::glissandoAndFinetune)
  uint8_t tremorCounter = 0;
  uint8_t tremorMemory = 0;
  uint8_t vibratoSpeed = 0;
  uint8_t vibratoDepth = 0;
  uint8_t vibratoPosition = 0;
  uint8_t tremoloPosition = 0;
  uint8_t tremoloSpeed4 = 0;  // speed times 4
  uint8_t tremoloDepth = 0;
  uint8_t retriggerAction = 0;
  uint8_t retriggerInterval = 0;
  uint8_t arpeggioMemory = 0;
  uint8_t arpeggioSounded = 0;  // the last tick's command was J
  uint8_t tempoMemory = 0;      // S3M_PLAY_RULES::tempoSlides
  uint8_t sharedMemory = 0;     // the last value of most commands (S3M_PLAY_RULES)
};

// One instrument slot of the file; owns its driver sample.
struct S3M_SAMPLE {
  S3M_SAMPLE() = default;
  ~S3M_SAMPLE();
  S3M_SAMPLE(const S3M_SAMPLE&) = delete;
  S3M_SAMPLE& operator=(const S3M_SAMPLE&) = delete;

  QDRIVER* driver = nullptr;
  char name[29] = {};
  uint32_t length = 0;
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  uint16_t flags = 0;
  uint8_t volume = 0;
  uint32_t c2Speed = 0;
  int handle = -1;
};

// Packed rows as stored, with the offset of each row's first byte. Rows the
// data does not reach start at size, so they read as empty. A file can
// declare a pattern with 2 bytes, its parapointer: the data is an array one
// pointer wide, not a vector of three.
struct S3M_PATTERN {
  std::unique_ptr<uint8_t[]> data;
  uint16_t size = 0;
  uint16_t rowIndex[kS3mRows] = {};
};

// The requests are bytes, as the tracker keeps them.
class QMODULE_S3M : public QMODULE_ENGINE<uint8_t> {
 public:
  QMODULE_S3M(QDRIVER* driver, QINPUT* stream, const S3M_PLAY_RULES& rules = S3M_PLAY_RULES{});
  ~QMODULE_S3M() override;

  void Start() override;
  void Tick() override;
  int GetNumPositions() override { return orderCount; }
  bool IsSeparator(int at) const override {
    return at >= 0 && at < orderCount && orderList[at] >= kS3mOrderSkip;
  }
  const char* GetSongName() override { return songName; }
  const char* GetSampleName(int index) override;
  int GetNumChannels() override { return voiceCount; }
  int GetNumSamples() override { return sampleCount; }
  // The live view's reads (s3m_cells.cpp); its channels are the enabled ones.
  int GetPatternChannels() override;
  int GetUsedChannels() override;
  int GetPatternRows(int at) override;
  int GetCellWidth() const override;
  void GetCellText(int at, int cellRow, int channel, char* text, int size) override;
  CHANNEL_VIEW GetChannelView(int channel) override;

  // The effect step of one voice for the current tick (s3m_effects.cpp).
  void EffectStep(S3M_CHANNEL& channel, int command, int info);

  const S3M_PLAY_RULES rules;

  // Loaded song. The voices come first; AdLib channels that only run their
  // commands follow them (S3M_PLAY_RULES::adlibChannelsRunCommands).
  S3M_CHANNEL channels[kS3mFileChannels];
  char songName[29] = {};
  uint16_t orderCount = 0;
  uint8_t orderList[kS3mMaxOrders];
  uint8_t songType = 0;
  uint16_t songFlags = 0;
  uint16_t trackerVersion = 0;
  uint8_t headerGlobalVolume = 0;
  uint8_t initialSpeed = 0;
  uint8_t initialTempo = 0;
  uint8_t masterVolume = 0;
  uint8_t channelSettings[kS3mFileChannels] = {};
  uint8_t channelPanning[kS3mFileChannels] = {};
  uint8_t channelMap[kS3mFileChannels] = {};
  uint8_t voiceCount = 0;
  uint8_t channelCount = 0;             // voices and AdLib channels
  const uint16_t* noteTable = nullptr;  // periods of C .. B in octave 0
  uint16_t patternCount = 0;
  uint16_t sampleCount = 0;
  std::vector<uint16_t> sampleParapointers;   // while loading only
  std::vector<uint16_t> patternParapointers;  // while loading only
  std::vector<S3M_PATTERN> patterns;          // patternCount + 1, the last one empty
  std::vector<S3M_SAMPLE> samples;            // never resized: a record owns its handle

  // Playback state beside the sequencing the engines share.
  uint8_t tick = 0;
  ROW_REPEATS repeats;  // SBx and SEx
  uint8_t globalVolume = 64;
  bool fastSlides = false;     // from the header (S3M_PLAY_RULES::fastVolumeSlides)
  bool amigaLimits = false;    // from the header (S3M_PLAY_RULES::amigaLimits)
  bool soundBlaster = false;   // from the samples (S3M_PLAY_RULES::soundBlasterSamples)
  bool screamTracker = false;  // the tracker wrote the file, so its own quirks hold

 private:
  // Loading (s3m_loader.cpp).
  void ReadHeader(uint16_t* sampleFormat, uint8_t* panMarker);
  void ReadOrdersAndParapointers();
  void SettlePanning(uint8_t panMarker);
  void BuildChannelMap();
  void LoadSamples(uint16_t sampleFormat);
  void LoadSample(S3M_SAMPLE& sample, uint16_t parapointer, SAMPLE_BODIES& bodies);
  void LoadPatterns();
  void LoadPattern(S3M_PATTERN& pattern, uint16_t parapointer, bool played);
  int fileSize_ = 0;
  uint16_t highestGusAddress_ = 0;

  // Replay (s3m_replay.cpp).
  void StartRow();
  void ChangePosition();
  const S3M_PATTERN& CurrentPattern() const;
  // Returns the mask of the S3M channels that have an entry on the row.
  uint32_t UnpackRow(S3M_CELL cells[kS3mFileChannels]) const;
  int CellTick(const S3M_CHANNEL& channel, const S3M_CELL& cell) const;
  void RowStep(S3M_CHANNEL& channel, const S3M_CELL& cell);
  void PlayNote(S3M_CHANNEL& channel, const S3M_CELL& cell);
  void UpdateVoice(S3M_CHANNEL& channel);

  // The live view's (s3m_cells.cpp): the file channel of an enabled
  // channel's number, or -1; the pattern an order position plays, or null.
  int FileChannel(int channel) const;
  const S3M_PATTERN* PatternAtPosition(int at) const;
};

// ((T[semitone] * 8363) >> octave) / C2 speed in 16 bits; the caller makes
// sure the semitone is 0..11 and the C2 speed is not 0.
uint16_t S3mPeriod(const uint16_t table[12], int octave, int semitone, uint32_t c2Speed);
// Marks the rows of packed pattern data, never reading past size.
void S3mBuildRowIndex(const uint8_t* data, int size, uint16_t rowIndex[kS3mRows]);
// Fills the cells of the row starting at offset; an entry cut short by the
// end of the data is dropped.
uint32_t S3mUnpackRow(const uint8_t* data, int size, int offset, S3M_CELL cells[kS3mFileChannels]);
