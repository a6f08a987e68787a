// QMODULE_MOD: a 31-sample Protracker-family song (4 to 32 channels) and its
// replay engine. Quirks kept on purpose, with the test that pins each
// (tests/formats/mod):
//  - the loop row starts at 0, so an E6x without an E60 loops back to row 1
//    (ModSequence "E6x without E60 loops back to row 1");
//  - the remaining ticks of an E6x row read the cells of the row before the
//    loop, an empty row when the loop starts at row 0
//    (ModReplay.LoopRowCellsPlayOnTheRemainingTicks, LoopFromRowZeroReadsAnEmptyRow);
//  - a sample number without a note changes volume and finetune only; the
//    playing sample is not swapped (ModReplay.SampleNumbersAndNotes);
//  - tone portamento 5 restarts a note at the old pitch, 3 does not
//    (ModEffects "5 restarts at the old pitch and slides");
//  - a new note takes its period from the sample's finetune, not from E5x
//    (ModEffects "a later note ignores the finetune effect").
// With --accurate a file Protracker wrote (M.K., M!K!) plays by
// Protracker's own rules instead, listed in mod_play_rules.h and pinned by
// ModAccurate.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/mod/mod_play_rules.h"
#include "module/helpers.h"
#include "module/row_repeats.h"
#include "module/song_engine.h"

class QMODULE_MOD;

constexpr int kModSampleCount = 31;
constexpr int kModMaxChannels = 32;
constexpr int kModRows = 64;
constexpr int kModOrderCount = 128;

// One pattern cell as converted at load time.
struct MOD_CELL {
  uint8_t sample;  // 0 = none, 1..31
  uint8_t note;    // 0 = none, 1..60 = period table index + 1
  uint8_t effect;  // 0..15
  uint8_t info;
};

struct MOD_SAMPLE {
  QDRIVER* driver = nullptr;
  char name[23] = {};
  uint32_t length = 0;  // bytes = frames (signed 8-bit)
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  uint16_t flags = 0;
  uint8_t finetune = 0;  // low nibble: 0..7 = 0..+7, 8..15 = -8..-1
  uint8_t volume = 0;    // 0..64
  int handle = -1;
};

struct MOD_CHANNEL {
  QMODULE_MOD* module;
  int voice;
  uint8_t tick;
  uint8_t startRequest;
  uint8_t sample;  // 0-based; 0 also before any sample number was seen
  uint32_t sampleOffset;
  uint8_t pan;
  int8_t outputVolume;
  uint16_t outputPeriod;
  uint8_t finetune;
  uint8_t note;  // 0..59
  uint16_t periodFromEffect;
  uint16_t volumeFromEffect;
  uint8_t retriggerCountdown;
  int8_t baseVolume;
  uint16_t basePeriod;
  uint16_t targetPeriod;
  uint16_t portamentoMemory;
  uint16_t tonePortamentoMemory;
  uint8_t waveformControl;  // low nibble vibrato, high nibble tremolo
  int8_t vibratoPosition;
  uint8_t vibratoSpeed4;
  uint8_t vibratoDepth;
  int8_t tremoloPosition;
  uint8_t tremoloSpeed4;
  uint8_t tremoloDepth;
  uint16_t sampleOffsetMemory;
  // The tick that reads the row's notes, and the ticks that count as its
  // first for the effects (the same but for the rules of a delayed row).
  uint8_t rowRead;
  uint8_t rowStart;
  uint8_t rowNote;        // the row read last had a note
  uint8_t swapRequest;    // a sample number without a start to go with it
  uint8_t silentLoop;     // the voice plays on an empty sample taken at its loop end
  uint32_t startShift;    // where 9xx has moved the sample start to
  uint8_t startPastEnd;   // 9xx has moved it past the end
  uint8_t offsetPastEnd;  // the start asked for lies past the end
  uint8_t glissando;      // E3x
  uint8_t loopRow;        // E6x on the channel's own
  uint8_t loopCount;
};

class QMODULE_MOD : public QMODULE_ENGINE<uint16_t> {
 public:
  QMODULE_MOD(QDRIVER* driver, QINPUT* stream, const MOD_PLAY_RULES& rules = {});
  ~QMODULE_MOD() override;

  void Start() override;
  void Tick() override;
  int GetNumPositions() override { return songLength; }
  const char* GetSongName() override { return songName; }
  const char* GetSampleName(int index) override { return samples[index].name; }
  int GetNumChannels() override { return channelCount; }
  int GetNumSamples() override { return sampleCount; }
  // The live view's reads (mod_cells.cpp).
  int GetPatternChannels() override;
  int GetUsedChannels() override;
  int GetPatternRows(int at) override;
  int GetCellWidth() const override;
  void GetCellText(int at, int cellRow, int channel, char* text, int size) override;
  CHANNEL_VIEW GetChannelView(int channel) override;

  // Loaded song.
  MOD_CHANNEL channels[kModMaxChannels] = {};
  char songName[21] = {};
  uint8_t songLength = 0;
  uint8_t orders[kModOrderCount] = {};
  uint16_t channelCount = 0;
  uint16_t patternCount = 0;
  uint16_t sampleCount = kModSampleCount;
  std::vector<std::vector<MOD_CELL>> patterns;  // kModRows * channelCount cells each
  MOD_SAMPLE samples[kModSampleCount];

  // Protracker's own rules apply to the files it writes (M.K., M!K!);
  // other trackers' files keep the player's rules.
  MOD_PLAY_RULES rules;

  // Playback state beside the sequencing the engines share.
  uint8_t tick = 6;
  ROW_REPEATS repeats;    // E6x and EEx
  bool rowHeld = false;   // the current row is an EEx row played again
  int16_t loopJump = -1;  // the row a channel's E6x loops back to next

 private:
  // Loading, one section each.
  void ReadHeader();
  void ReadSampleHeader(MOD_SAMPLE& sample);
  void ReadPatterns();
  void ReadPattern(MOD_CELL* cells);
  void LoadSampleBodies();
  bool FileHolds(int bytes);
  int fileSize_ = 0;

  // Replay.
  void StartRow();
  void ChangePosition();
  const MOD_CELL* CurrentRow() const;
  void RowStep(MOD_CHANNEL& channel, const MOD_CELL& cell);
  void NoteStep(MOD_CHANNEL& channel, const MOD_CELL& cell);
  void UpdateVoice(MOD_CHANNEL& channel);
  bool LoopsUnderWay() const;
  void StartChannelVoice(MOD_CHANNEL& channel);
  void SwapSample(MOD_CHANNEL& channel);
  // The pattern an order position plays, or null.
  const std::vector<MOD_CELL>* PatternAtPosition(int at) const;
};

// The effect step of one channel on one tick (commands 0..F and E0..EF).
void ModEffectStep(MOD_CHANNEL& channel, int effect, int info);
