// QMODULE_XM: a FastTracker 2 Extended Module and its replay engine.
//
// Quirks kept on purpose, with the test that pins each (tests/formats/xm):
// - Rows are decoded from the packed bytes afresh on every tick (how rather
//   than what: no sound depends on it; the walk itself is pinned by
//   XmLoader.RowWalkStepsOverEachKindOfPackedNote).
// - Effect 1xy/2xy slide speed - 1 times per row and clamp at 40..50000
//   instead of wrapping; the portamento target alone is never clamped
//   (XmEffects.PitchSlidesClampAndKeepTheirMemories).
// - The volume-column slides 6x/7x also act on tick 0; the volume-column
//   vibrato leaves its output period in place after the tick
//   (XmEffects.VolumeSlidesShareOneMemoryAndUpWins, "volume column 65h";
//   XmEffects.PitchSlidesClampAndKeepTheirMemories, "volume-column vibrato
//   stays in place").
// - Tremolo and tremor change only the output volume and leave it there
//   (XmEffects.VolumeSlidesShareOneMemoryAndUpWins, "tremolo changes only
//   the output volume"; XmEffects.TremorCyclesOnAndOffAcrossRows).
// - B and D on one row: the channel handled later wins
//   (XmEffects.JumpsAndBreaksOnOneRow).
// - Each block is read where the declared sizes put it, even back over the
//   fields read, except that an instrument without samples whose size is
//   below 29 still ends after its 29 bytes ("Tekilla groove" needs it)
//   (XmLoader.EachBlockStartsWhereTheSizeBeforeItSays,
//   XmLoader.InstrumentWithoutSamplesSizedBelowItsFieldsEndsAfterThem).
// With --accurate, FastTracker 2's own rules replace several of these where
// it played otherwise (xm_play_rules.h, pinned by xm_accurate_test.cpp).
// Choices for what the format leaves open:
// - Only the first 32 channels of a wider song play; the packed rows are
//   still walked over all stored channels.
// - A song length above 256 plays the 256 entries of the order table; a
//   restart position above 255 restarts at position 0.
// - A default tempo or BPM whose low 8 bits are 0 plays at 6 or 125.
// - A pattern with 0 rows plays as one empty row.
// - Note indices above 119 play as 119 in both frequency modes; in Amiga
//   mode the entry past B at finetune +7 is the next octave's C.
// - Auto-vibrato types above 3 do not modulate; vibrato and tremolo
//   waveform 3 are square, as 2.
// - Lxy with the envelope off sets the position to 0.
// - Envelope sustain or loop indices of 12 or more switch that sustain or
//   loop off; entries that points with decreasing ticks leave unwritten hold
//   the value before them, and every envelope value is limited to 0..64.
// - An envelope table holds at most 2048 ticks, and the tables of one song
//   8M ticks together; points past either are drawn at the last tick kept.
// - Packed data shorter than its rows: rows past the data are empty rows and
//   a note cut short has its missing fields 0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/xm/xm_play_rules.h"
#include "formats/xm/xm_tables.h"
#include "module/helpers.h"
#include "module/song_engine.h"

constexpr int kXmOrderTableSize = 256;
constexpr int kXmNotes = 96;
constexpr int kXmKeyOff = 97;
constexpr int kXmEnvelopePoints = 12;
constexpr int kXmMinPeriod = 40;
constexpr int kXmMaxPeriod = 50000;
constexpr int kXmHighestNote = 119;

// Envelope flag bits.
enum : uint8_t { XM_ENVELOPE_ON = 1, XM_ENVELOPE_SUSTAIN = 2, XM_ENVELOPE_LOOP = 4 };

// One envelope expanded at load time into one value per tick.
struct XM_ENVELOPE {
  struct Point {
    uint16_t tick;
    int16_t value;
  };
  // Expands the points; clears the on bit with fewer than 2 points (1 when
  // onePointPlays). The table holds at most tickLimit (1 or more) ticks.
  void Build(const Point points[kXmEnvelopePoints], int count, uint8_t flagBits, int sustainIndex,
             int loopStartIndex, int loopEndIndex, int tickLimit, bool onePointPlays = false);
  // The value at position, then moves the position on by one tick. With
  // exact the sustain holds, and the loop jumps back, only at a position
  // that lands on its point.
  int Step(uint16_t& position, bool keyOn, bool exact = false) const;
  bool On() const { return (flags & XM_ENVELOPE_ON) != 0; }
  // The last tick of the table, 0 when there is none.
  uint16_t LastTick() const { return length > 0 ? static_cast<uint16_t>(length - 1) : 0; }

  std::unique_ptr<uint8_t[]> table;
  uint16_t length = 0;
  uint16_t sustainTick = 0;
  uint16_t loopStartTick = 0;
  uint16_t loopEndTick = 0;
  uint8_t flags = 0;
};

struct XM_SAMPLE {
  XM_SAMPLE() = default;
  ~XM_SAMPLE();
  XM_SAMPLE(const XM_SAMPLE&) = delete;
  XM_SAMPLE& operator=(const XM_SAMPLE&) = delete;

  QDRIVER* driver = nullptr;
  uint32_t byteLength = 0;
  uint32_t length = 0;  // frames, as are the loop points
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  uint8_t volume = 0;
  int8_t finetune = 0;
  uint8_t panning = 0;
  int8_t relativeNote = 0;
  char name[23] = {};  // 22 stored, NUL-terminated here
  int16_t handle = -1;
  uint16_t flags = 0;
};

struct XM_INSTRUMENT {
  char name[23] = {};
  uint16_t sampleCount = 0;
  uint8_t sampleMap[kXmNotes] = {};
  XM_ENVELOPE volumeEnvelope;
  XM_ENVELOPE panningEnvelope;
  uint8_t vibratoType = 0;
  uint8_t vibratoSweep = 0;
  uint8_t vibratoDepth = 0;
  uint8_t vibratoRate = 0;
  uint16_t fadeout = 0;
  std::unique_ptr<XM_SAMPLE[]> samples;  // sampleCount; released from the last to the first
};

// Packed rows as stored. Only the rows that start inside the data have an
// offset; the rows after them read as empty.
struct XM_PATTERN {
  uint16_t rows = 0;
  std::unique_ptr<uint8_t[]> data;  // null: no packed data, every row is EmptyRow
  uint32_t size = 0;                // bytes of data held
  std::unique_ptr<uint16_t[]> rowOffsets;
  uint16_t offsetCount = 0;
};

// One decoded packed note.
struct XM_NOTE {
  uint8_t note = 0;
  uint8_t instrument = 0;
  uint8_t volume = 0;
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

struct XM_CHANNEL {
  int32_t voice = -1;
  uint8_t tick = 0;
  const XM_INSTRUMENT* instrument = nullptr;
  const XM_SAMPLE* sample = nullptr;
  uint16_t fadeoutVolume = 0;
  int8_t finetune = 0;
  uint8_t note = 0;
  uint8_t volume = 0;
  uint16_t period = 0;
  uint8_t outputVolume = 0;
  uint16_t outputPeriod = 0;
  uint8_t restore = 0;
  uint8_t portamentoUpMemory = 0;
  uint8_t portamentoDownMemory = 0;
  uint8_t finePortamentoUpMemory = 0;
  uint8_t finePortamentoDownMemory = 0;
  uint8_t extraFinePortamentoUpMemory = 0;
  uint8_t extraFinePortamentoDownMemory = 0;
  uint16_t portamentoTarget = 0;
  uint16_t tonePortamentoSpeed = 0;  // up to twice a column's F speed
  uint8_t vibratoSpeed = 0;
  uint8_t vibratoDepth = 0;
  uint8_t vibratoPosition = 0;
  uint8_t vibratoWaveform = 0;
  uint8_t tremoloSpeed = 0;
  uint8_t tremoloDepth = 0;
  uint8_t tremoloPosition = 0;
  uint8_t tremoloWaveform = 0;
  uint8_t sampleOffsetGiven = 0;
  uint8_t portamentoNoteGiven = 0;  // the row's note is a tone portamento's target
  uint32_t sampleOffset = 0;
  uint8_t volumeSlideMemory = 0;
  uint8_t fineVolumeSlideUpMemory = 0;
  uint8_t fineVolumeSlideDownMemory = 0;
  uint8_t panning = 0;
  uint8_t panningSlideMemory = 0;
  uint8_t trigger = 0;
  uint8_t keyOn = 0;
  uint16_t volumeEnvelopePosition = 0;
  uint16_t panningEnvelopePosition = 0;
  uint8_t autoVibratoPosition = 0;
  uint16_t autoVibratoSweep = 0;
  uint8_t retriggerInterval = 0;
  uint8_t retriggerCounter = 0;
  uint8_t retriggerVolumeType = 0;
  uint8_t tremorCounter = 0;
  uint8_t tremorMemory = 0;
  uint8_t tremorMuted = 0;  // the tracker's tremor left the note in its off phase
  uint8_t passedTop = 0;    // an Amiga slide up went past period 1: the voice stops
  uint8_t filterCutoff = 127;
  uint8_t filterResonance = 0;
  // Kept for the tracker's rules (xm_play_rules.h) alone.
  const XM_INSTRUMENT* nextInstrument = nullptr;  // the number last given, for the next note
  int8_t portamentoDirection = 0;                 // -1 down in period, 1 up, 0 none
  uint8_t glissando = 0;
  uint8_t panningSustainHeld = 0;
  uint8_t restoreVolume = 0;        // the output volume goes back to the volume after the tick
  uint8_t sustainAfterRelease = 0;  // a retrigger made the released envelopes hold again
  uint16_t loopStartRow = 0;
  uint16_t loopCount = 0;
};

// The tempo of the shared sequencing is XM's BPM.
class QMODULE_XM : public QMODULE_ENGINE<uint16_t> {
 public:
  QMODULE_XM(QDRIVER* driver, QINPUT* stream, const XM_PLAY_RULES& rules = {});
  ~QMODULE_XM() override;

  void Start() override;
  void Tick() override;
  int GetNumPositions() override { return songLength; }
  int GetRow() override { return row; }
  const char* GetSongName() override { return songName; }
  // Out of range there is no name rather than a read past the table.
  const char* GetInstrumentName(int index) override {
    return index >= 0 && index < instrumentCount ? instruments[index].name : nullptr;
  }
  int GetNumChannels() override { return channelCount; }
  int GetNumInstruments() override { return instrumentCount; }
  // The samples of all instruments, in order: what a listener counts, though
  // the format numbers them within each instrument.
  int GetNumSamples() override { return static_cast<int>(sampleList_.size()); }
  const char* GetSampleName(int index) override {
    return index >= 0 && index < GetNumSamples() ? sampleList_[static_cast<size_t>(index)]->name
                                                 : nullptr;
  }
  // The live view's reads (xm_cells.cpp).
  int GetPatternChannels() override;
  int GetUsedChannels() override;
  int GetPatternRows(int at) override;
  int GetCellWidth() const override;
  void GetCellText(int at, int cellRow, int channel, char* text, int size) override;
  CHANNEL_VIEW GetChannelView(int channel) override;

  // Pitch in the song's frequency mode (xm_pitch.cpp). The note index is
  // taken modulo 256.
  uint16_t GetPeriod(int note, int finetune) const;
  uint32_t GetFrequency(uint32_t period) const;

  // The volume column and effects of one channel for this tick
  // (xm_volume_column.cpp, xm_effects.cpp, xm_extended_effects.cpp).
  void HandleVolumeColumn(XM_CHANNEL& channel, int volume);
  void HandleEffect(XM_CHANNEL& channel, int volume, int effect, int parameter);
  void HandleExtendedEffect(XM_CHANNEL& channel, int x, int y);
  // Re-initialises a channel from its sample: volume, panning, envelopes,
  // fade-out, key-on and counters.
  void ResetFromSample(XM_CHANNEL& channel);
  // The two halves of it: the sample's volume and panning, then the
  // envelopes, fade-out, key-on and counters.
  void ResetVolume(XM_CHANNEL& channel);
  void RestartEnvelopes(XM_CHANNEL& channel);
  // Releases the key; with keyOffCutsAtOnce, as the tracker did (xm_tracker_rules.cpp).
  void KeyOff(XM_CHANNEL& channel);
  // The note index (relative note included) whose period at this finetune
  // lies nearest the period: where arpeggio and glissando round to.
  int NearestNote(int period, int finetune) const;
  // Starts note index n (0-based, before the relative note) from the
  // channel's instrument; false when the tracker would play nothing.
  // finetune is kNoFinetune for the sample's own.
  static constexpr int kNoFinetune = 1000;
  bool StrikeNote(XM_CHANNEL& channel, int n, int finetune);
  // Whether a pattern loop is under way on any channel.
  bool LoopUnderWay() const;

  const XM_PLAY_RULES rules;

  // Loaded song.
  char songName[21] = {};
  char trackerName[20] = {};
  // The tracker the file names, for the song information (terminated,
  // trailing blanks cut); "FastTracker 2" when it names none.
  char trackerText_[21] = {};
  uint16_t songLength = 0;
  uint16_t restartPosition = 0;
  uint16_t channelCount = 0;    // channels played, at most 32
  uint16_t storedChannels = 0;  // channels of each packed row
  uint16_t patternCount = 0;
  uint16_t instrumentCount = 0;
  uint16_t songFlags = 0;
  uint16_t defaultTempo = 0;
  uint16_t defaultBpm = 0;
  uint8_t orderTable[kXmOrderTableSize] = {};
  // A header alone can declare 65535 patterns and instruments, so the blocks
  // inside those records are arrays that take a pointer, not a vector's three.
  // Neither table is resized after loading: the channels point into both.
  std::vector<XM_PATTERN> patterns;        // patternCount + 1, the last one empty
  std::vector<XM_INSTRUMENT> instruments;  // instrumentCount + 1, the last one empty
  XM_SAMPLE noSample;                      // a note whose map names a sample the instrument lacks
  XM_SAMPLE silentSample;                  // what every channel holds before its first note

  // Playback state beside the sequencing the engines share.
  uint8_t tick = 0;
  const XM_PATTERN* currentPattern = nullptr;
  uint16_t loopStartRow = 0;
  uint16_t loopCount = 0;
  uint8_t globalVolume = 64;
  uint8_t globalVolumeSlideMemory = 0;
  uint8_t patternDelay = 0;
  uint8_t patternDelayCounter = 0;
  XM_CHANNEL channels[kXmMaxChannels];

 private:
  // Loading (xm_loader.cpp).
  void ReadHeader();
  void NameTheTracker();
  void ReadPatterns();
  void ReadPattern(XM_PATTERN& pattern);
  void ReadInstruments();
  void ReadInstrument(XM_INSTRUMENT& instrument);
  void ReadSampleHeader(XM_SAMPLE& sample);
  void LoadSampleBodies(XM_INSTRUMENT& instrument);
  void SeekTo(uint64_t offset);
  void BuildEnvelope(XM_ENVELOPE& envelope, const XM_ENVELOPE::Point points[kXmEnvelopePoints],
                     int count, uint8_t flags, const uint8_t indices[3]);
  long fileSize_ = 0;
  std::vector<const XM_SAMPLE*> sampleList_;
  uint32_t envelopeTicksLeft_ = 0;

  // Replay (xm_replay.cpp).
  void StartRow();
  void ChangePosition();
  const XM_PATTERN& PatternAt(int orderPosition) const;
  void HandleRow();
  void HandleNote(XM_CHANNEL& channel, const XM_NOTE& note);
  void PlayNote(XM_CHANNEL& channel, const XM_NOTE& note);
  // The tracker's rules for the note part (xm_tracker_rules.cpp).
  void PlayDelayedNote(XM_CHANNEL& channel, const XM_NOTE& note);
  // The target of a tone-portamento note.
  void SetPortamentoTarget(XM_CHANNEL& channel, int n);
  void UpdateVoice(XM_CHANNEL& channel);
  void StepFadeout(XM_CHANNEL& channel);

  // The live view's (xm_cells.cpp): the pattern an order position plays, or
  // null; the notes of a row's played channels, empty past the data.
  const XM_PATTERN* PatternAtPosition(int at) const;
  void DecodeRow(const XM_PATTERN& pattern, int cellRow, XM_NOTE notes[kXmMaxChannels]) const;
};

// Limits a computed period to 40..50000.
inline uint16_t ClampXmPeriod(int period) {
  return static_cast<uint16_t>(period < kXmMinPeriod   ? kXmMinPeriod
                               : period > kXmMaxPeriod ? kXmMaxPeriod
                                                       : period);
}

// The instrument auto-vibrato applied to an output period (xm_pitch.cpp).
int XmAutoVibrato(const XM_INSTRUMENT& instrument, XM_CHANNEL& channel, int period);

// Packed rows (xm_pattern.cpp). Fills the row offsets of the rows that start
// inside the data over channels stored notes per row; returns how many rows
// have one, or -1 when a row would start above 65530 ("Pattern too big").
int XmBuildRowOffsets(const uint8_t* data, uint32_t size, int rows, int channels,
                      uint16_t* rowOffsets);
// Decodes the packed note at offset, never reading at or past size; returns
// the offset of the next one.
uint32_t XmDecodeNote(const uint8_t* data, uint32_t size, uint32_t offset, XM_NOTE& note);
