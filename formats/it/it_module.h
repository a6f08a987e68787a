// QMODULE_IT: an Impulse Tracker song, its 64 host channels, its 64 virtual
// voices and the replay engine that drives them.
//
// The engine's tick calls named steps that live in their own files:
// it_effects.cpp (commands A..Z), it_effects_special.cpp (the command S and
// the S7x voice actions), it_volume_column.cpp (volume column effects), with
// the steps they share in it_effects_shared.cpp; it_envelope.cpp (each
// voice's envelopes) and it_voice_modulation.cpp (fade-out, random
// variations, auto-vibrato). The pure rules these steps follow, tested on
// their own, are in the *_rules files; fixed tables are in it_tables.cpp.
// Where --accurate plays a song by the tracker's own rules instead, each
// step asks the song's IT_PLAY_RULES (it_play_rules.h).
//
// Where it answers the shared song operations its own way (pinned by
// ItReplay.NextAndPrevPosition, ItReplay.SaveAndRestoreState and the IT rows
// of SongOperations):
// - The order position is a byte: it wraps at 256, and SaveState writes only
//   its low byte, leaving the record's byte 1 as the caller had it.
// - PrevPosition at position 0 stops the voices all the same.
//
// Choices for what the format leaves open (each pinned by a test in
// tests/formats/it):
// - Loop and sustain node indices at or above the node count are limited to
//   the last node; node ticks that fall are raised to the previous node's.
// - A cell's instrument byte and a keyboard's sample byte name no record
//   past 255: later instruments are read and checked but only their names
//   are kept, and later samples keep their headers but load no data.
// - Envelope node ticks are limited to 32767.
// - Row offsets of the decoded pattern form are 32-bit, so dense patterns fit.
// - Packed pattern data that ends early leaves the missing rows empty; an
//   entry cut short by the end of the data is dropped.
// - Channel pan bytes of 128 and above mark channels muted in the tracker;
//   all of them act as 160 does: their effects run, their notes never start.
// - A keyboard entry whose note is above 119 plays nothing.
// - An instrument beside a note off (or a note value of 120..253) sets the
//   instrument and volume but starts no note.
// - Sample lengths are limited to what the file can hold after the data
//   offset (for compressed data: what the stored blocks can decode to), and
//   loop ends to the length.
// - Volumes past their ranges (global and instrument 128, channel, sample
//   and default 64) and C5 speeds past 9,999,999 are limited at load.
// - A message cut by the end of the file keeps what the file holds.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/it/it_play_rules.h"
#include "module/helpers.h"
#include "module/song_engine.h"

class SAMPLE_BODIES;
struct IT_COMPRESSED_SPAN;

constexpr int kItChannels = 64;
constexpr int kItVoices = 64;
// With IT_PLAY_RULES::manyVoices, as many driver voices as the tracker mixed.
constexpr int kItAccurateVoices = 256;
static_assert(kItAccurateVoices <= kMaxSongVoices);
constexpr int kItEnvelopeNodes = 25;
constexpr int kItKeyboardNotes = 120;
constexpr int kItMacroCodes = 32;
constexpr int kItGlobalMacros = 9;
constexpr int kItParameteredMacros = 16;
constexpr int kItFixedMacros = 128;
constexpr int kItEmptyPatternRows = 64;
constexpr int kItMinRows = 32;
constexpr int kItMaxRows = 200;
// What the tracker itself accepts (IT_PLAY_RULES::anyPatternLength).
constexpr int kItAccurateMinRows = 1;
constexpr int kItAccurateMaxRows = 1024;
// Cells name instruments and keyboards name samples with one byte.
constexpr int kItReachableRecords = 255;

constexpr int kItOrderSkip = 254;
constexpr int kItOrderEnd = 255;
constexpr int kItNoteOff = 255;
constexpr int kItNoteCut = 254;
constexpr int kItHighestNote = 119;
constexpr int kItPanSurround = 100;
constexpr int kItPanDisabled = 160;

// Macro codes besides the bytes 0..255.
constexpr uint16_t kItMacroEnd = 256;
constexpr uint16_t kItMacroParameter = 257;

// Song flags.
constexpr uint16_t kItSongInstruments = 4;
constexpr uint16_t kItSongLinearSlides = 8;
constexpr uint16_t kItSongOldEffects = 16;
constexpr uint16_t kItSongCompatibleGxx = 32;
// Special flags.
constexpr uint16_t kItSpecialMessage = 1;
constexpr uint16_t kItSpecialEditHistory = 2;
constexpr uint16_t kItSpecialMidiConfig = 8;

// Cell mask bits of the decoded form.
constexpr uint8_t kItMaskNote = 1;
constexpr uint8_t kItMaskInstrument = 2;
constexpr uint8_t kItMaskVolume = 4;
constexpr uint8_t kItMaskCommand = 8;

// Commands as stored: A = 1 ... Z = 26.
constexpr int ItCommand(char letter) { return letter - 'A' + 1; }

// Envelope flag bits (instrument envelopes and the voice's walking state).
constexpr uint8_t kItEnvelopeOn = 1;
constexpr uint8_t kItEnvelopeLoop = 2;
constexpr uint8_t kItEnvelopeSustain = 4;
constexpr uint8_t kItEnvelopeCarry = 8;
constexpr uint8_t kItEnvelopeEnded = 0x40;
constexpr uint8_t kItEnvelopeFilter = 0x80;  // pitch envelope drives the filter

// A macro: at most 32 codes, the end code included.
struct IT_MACRO {
  uint16_t codes[kItMacroCodes] = {kItMacroEnd};
};

struct IT_MIDI_CONFIG {
  IT_MACRO global[kItGlobalMacros];
  IT_MACRO parametered[kItParameteredMacros];
  IT_MACRO fixed[kItFixedMacros];
};

struct IT_ENVELOPE_NODE {
  uint8_t value = 0;  // unsigned for volume, signed for panning and pitch
  uint16_t tick = 0;
};

// The node part of an instrument envelope as loaded, and the per-tick table
// built from it. Held by value in the instrument, never deleted through the
// base.
class IT_ENVELOPE {
 public:
  virtual void BuildTable() = 0;

  uint8_t flags = 0;
  uint8_t nodeCount = 0;
  uint8_t loopBegin = 0;
  uint8_t loopEnd = 0;
  uint8_t sustainBegin = 0;
  uint8_t sustainEnd = 0;
  IT_ENVELOPE_NODE nodes[kItEnvelopeNodes];

 protected:
  IT_ENVELOPE() = default;
  IT_ENVELOPE(const IT_ENVELOPE&) = default;
  IT_ENVELOPE& operator=(const IT_ENVELOPE&) = default;
  ~IT_ENVELOPE() = default;
};

class IT_ENVELOPE_VOLUME final : public IT_ENVELOPE {
 public:
  void BuildTable() override;
  std::vector<uint8_t> table;
};

class IT_ENVELOPE_PANNING final : public IT_ENVELOPE {
 public:
  void BuildTable() override;
  std::vector<int8_t> table;
};

class IT_ENVELOPE_PITCH final : public IT_ENVELOPE {
 public:
  void BuildTable() override;
  std::vector<int16_t> table;  // node value x 8
};

// One envelope's walking state in a voice.
struct IT_ENVSTATE {
  uint16_t loopBegin = 0;
  uint16_t loopEnd = 0;
  uint16_t sustainBegin = 0;
  uint16_t sustainEnd = 0;
  uint16_t position = 0;
  uint16_t lastTick = 0;
  uint8_t flags = 0;  // the envelope's flags plus kItEnvelopeEnded
};

struct IT_KEYBOARD_ENTRY {
  uint8_t note = 0;
  uint8_t sample = 0;  // 1-based, 0 none
};

struct IT_INSTRUMENT {
  char fileName[13] = {};
  uint8_t newNoteAction = 0;    // 0 cut, 1 continue, 2 note off, 3 note fade
  uint8_t duplicateCheckType = 0;    // 0 off, 1 note, 2 sample, 3 instrument
  uint8_t duplicateCheckAction = 0;  // 0 cut, 1 note off, 2 note fade
  uint16_t fadeOut = 0;
  int8_t pitchPanSeparation = 0;
  uint8_t pitchPanCentre = 60;
  uint8_t globalVolume = 128;
  uint8_t defaultPan = 128;  // bit 7 set: not used
  uint8_t randomVolumeVariation = 0;
  uint8_t randomPanVariation = 0;
  uint16_t trackerVersion = 0;
  uint8_t sampleCount = 0;
  uint8_t initialCutoff = 0;     // bit 7 set: applied at each note
  uint8_t initialResonance = 0;  // bit 7 set: applied at each note
  char name[27] = {};
  IT_KEYBOARD_ENTRY keyboard[kItKeyboardNotes];
  IT_ENVELOPE_VOLUME volumeEnvelope;
  IT_ENVELOPE_PANNING panningEnvelope;
  IT_ENVELOPE_PITCH pitchEnvelope;
};

// Sample header bits.
constexpr uint8_t kItSampleHasData = 1;
constexpr uint8_t kItSample16Bit = 2;
constexpr uint8_t kItSampleCompressed = 8;
constexpr uint8_t kItSampleLoop = 16;
constexpr uint8_t kItSampleSustain = 32;
constexpr uint8_t kItSampleBidi = 64;
constexpr uint8_t kItSampleSustainBidi = 128;

struct IT_SAMPLE {
  IT_SAMPLE() = default;
  ~IT_SAMPLE();
  IT_SAMPLE(const IT_SAMPLE&) = delete;
  IT_SAMPLE& operator=(const IT_SAMPLE&) = delete;

  QDRIVER* driver = nullptr;
  int handle = -1;
  char fileName[13] = {};
  uint8_t globalVolume = 0;  // 0..64
  uint8_t headerFlags = 0;
  uint8_t defaultVolume = 0;  // 0..64
  char name[27] = {};
  uint8_t convertFlags = 0;
  uint8_t defaultPan = 0;  // bit 7 set: used, bits 0..6 the pan
  uint32_t length = 0;
  uint32_t loopBegin = 0;
  uint32_t loopEnd = 0;
  uint32_t c5Speed = 0;
  uint32_t sustainBegin = 0;
  uint32_t sustainEnd = 0;
  uint32_t dataOffset = 0;
  uint8_t vibratoSpeed = 0;
  uint8_t vibratoDepth = 0;
  uint8_t vibratoRate = 0;
  uint8_t vibratoWaveform = 0;
  uint16_t loadFlags = 0;  // SF_* for SampleLoad and StartVoice
};

// One cell: mask (kItMask* bits) and the fields it marks present.
struct IT_CELL {
  uint8_t mask = 0;
  uint8_t note = 0;
  uint8_t instrument = 0;
  uint8_t volume = 0;
  uint8_t command = 0;
  uint8_t parameter = 0;
};

// A decoded pattern: per row, for each non-empty cell, channel + 1, mask and
// the present fields; a 0 byte ends the row. The empty pattern has its row
// count and no data.
struct IT_PATTERN {
  std::vector<uint8_t> data;
  std::vector<uint32_t> rowOffsets;
  uint16_t rowCount = 0;
};

struct IT_VOICE;

struct IT_CHANNEL {
  IT_CELL cell;
  uint16_t tick = 0;  // 0 on the first tick of the row

  // Effect memories.
  uint8_t panningSlideMemory = 0;
  uint8_t volumeSlideMemory = 0;  // D, K, L
  uint8_t channelVolumeSlideMemory = 0;
  uint8_t pitchSlideMemory = 0;  // E, F, G and the volume column's portamento
  uint8_t tempoMemory = 0;
  uint8_t globalVolumeSlideMemory = 0;
  uint8_t volumeColumnVolumeSlideMemory = 0;
  uint8_t volumeColumnPitchSlideMemory = 0;
  uint8_t retriggerCounter = 0;
  uint8_t retriggerMemory = 0;
  uint32_t portamentoTarget = 0;  // Hz

  IT_VOICE* voice = nullptr;

  // Per-tick flags.
  uint8_t triggered = 0;
  uint8_t temporaryVolumeInUse = 0;
  uint8_t temporaryFrequencyInUse = 0;
  uint8_t offsetGiven = 0;
  uint8_t retriggerInPlace = 0;

  uint8_t note = 0;
  uint8_t instrument = 0;  // 1-based, 0 none
  uint8_t volume = 0;
  uint32_t frequency = 0;
  uint8_t temporaryVolume = 0;
  uint32_t temporaryFrequency = 0;
  uint8_t sample = 0;  // 1-based, from the keyboard
  uint8_t channelVolume = 0;
  uint8_t basePan = 0;
  uint8_t pan = 0;
  uint8_t surround = 0;

  uint8_t tremorMemory = 0;
  uint8_t tremorCounter = 0;
  uint8_t tremorOn = 0;  // the phase, with IT_PLAY_RULES::tremorCountsOn
  uint8_t arpeggioMemory = 0;
  uint8_t vibratoSpeed = 0;
  uint8_t vibratoDepth = 0;
  uint8_t vibratoWaveform = 0;
  uint8_t vibratoPosition = 0;
  uint8_t tremoloSpeed = 0;
  uint8_t tremoloDepth = 0;
  uint8_t tremoloWaveform = 0;
  uint8_t tremoloPosition = 0;
  uint8_t highSampleOffset = 0;
  uint32_t sampleOffset = 0;  // frames

  uint16_t patternLoopRow = 0;  // patterns of the tracker's own go past 255 rows
  uint8_t patternLoopCounter = 0;
  uint8_t sMemory = 0;

  uint8_t filterCutoff = 127;
  uint8_t filterResonance = 0;
  uint8_t activeMacro = 0;  // SFx

  // Used only by the tracker's rules (IT_PLAY_RULES).
  uint8_t portamentoMemory = 0;  // G's own, with the compatible-Gxx flag
  uint8_t panbrelloSpeed = 0;
  uint8_t panbrelloDepth = 0;
  uint8_t panbrelloWaveform = 0;
  uint8_t panbrelloPosition = 0;
  int8_t panbrelloOffset = 0;  // on top of the pan, held after the last Y
};

struct IT_VOICE {
  int owner = -1;  // channel that started the note
  uint8_t active = 0;
  uint8_t background = 1;
  int driverVoice = -1;
  uint8_t startPending = 0;
  uint8_t keyOn = 0;
  uint8_t fading = 0;
  uint8_t cutPending = 0;
  uint8_t newNoteAction = 0;
  uint8_t note = 0;
  uint8_t instrumentNumber = 0;
  uint8_t sampleNumber = 0;
  const IT_INSTRUMENT* instrument = nullptr;
  const IT_SAMPLE* sample = nullptr;
  uint8_t noteVolume = 0;
  uint32_t frequency = 0;
  uint16_t fadeLevel = 0;  // 1024 at note start
  uint8_t sampleGlobalVolume = 0;
  uint8_t instrumentGlobalVolume = 0;
  IT_ENVSTATE volumeEnvelope;
  IT_ENVSTATE panningEnvelope;
  IT_ENVSTATE pitchEnvelope;
  uint8_t channelVolume = 0;
  uint8_t pan = 0;
  uint8_t surround = 0;
  uint8_t volumeEnvelopeValue = 0;  // used at the last update
  int16_t panningEnvelopeValue = 0;  // used at the last update
  int16_t pitchEnvelopeValue = 0;    // likewise, when not a filter envelope
  // S77, S79 and S7B under the tracker's rules: the envelopes (bits 1
  // volume, 2 panning, 4 pitch) that hold on at the values kept here.
  uint8_t heldEnvelopes = 0;
  uint8_t heldVolumeEnvelope = 0;
  int16_t heldPanningEnvelope = 0;
  int16_t heldPitchEnvelope = 0;
  uint8_t autoVibratoPosition = 0;
  uint16_t autoVibratoSweep = 0;
  uint32_t startOffset = 0;
  uint8_t seekPending = 0;  // startOffset, for the playing sample
  uint8_t filterCutoff = 127;
  uint8_t filterResonance = 0;
};

class QMODULE_IT : public QMODULE_ENGINE<uint16_t> {
 public:
  QMODULE_IT(QDRIVER* driver, QINPUT* stream, const IT_PLAY_RULES& rules = {});
  ~QMODULE_IT() override;

  void Start() override;
  void Tick() override;
  int GetNumPositions() override { return orderCount; }
  bool IsSeparator(int at) const override {
    return at >= 0 && at < static_cast<int>(orders.size()) &&
           orders[static_cast<size_t>(at)] >= kItOrderSkip;
  }
  int GetRow() override { return row; }
  void PrevPosition() override;
  int SaveState(PlaybackState* state) override;
  const char* GetSongName() override { return songName; }
  // Out of range there is no name rather than a read past the records.
  const char* GetSampleName(int index) override {
    return index >= 0 && index < sampleCount ? samples[index].name : nullptr;
  }
  const char* GetInstrumentName(int index) override;
  int GetNumChannels() override { return 32; }
  int GetNumVoices() override { return rules.manyVoices ? kItAccurateVoices : 32; }
  int GetNumSamples() override { return sampleCount; }
  int GetNumInstruments() override { return instrumentCount; }
  int GetMessage(char* destination, int length) override;
  // The live view's reads (it_cells.cpp).
  int GetPatternChannels() override;
  int GetUsedChannels() override;
  int GetPatternRows(int at) override;
  int GetCellWidth() const override;
  void GetCellText(int at, int cellRow, int channel, char* text, int size) override;
  CHANNEL_VIEW GetChannelView(int channel) override;

  // Song-level rules the effects consult.
  bool LinearSlides() const { return (songFlags & kItSongLinearSlides) != 0; }
  bool OldEffects() const { return (songFlags & kItSongOldEffects) != 0; }
  bool UsesInstruments() const { return (songFlags & kItSongInstruments) != 0; }
  // G apart from E and F: the flag, read only under the tracker's rules.
  bool CompatibleGxx() const {
    return rules.portamentoRules && (songFlags & kItSongCompatibleGxx) != 0;
  }
  // The virtual voices in play: the first 64, or all with manyVoices.
  int VoiceSlots() const { return rules.manyVoices ? kItAccurateVoices : kItVoices; }
  std::span<IT_VOICE> Voices() { return {voices, static_cast<std::size_t>(VoiceSlots())}; }
  // Sample s and instrument i (1-based) or null when out of range.
  const IT_SAMPLE* SampleAt(int s) const;
  const IT_INSTRUMENT* InstrumentAt(int i) const;
  bool ChannelDisabled(int c) const { return channelPan[c] >= 128; }

  // Steps of a tick defined in the effect and modulation files.
  // Volume column effects of the channel's cell (65..124, 193..212).
  void VolumeColumnEffect(IT_CHANNEL& channel);
  // The cell's command A..Z on this tick.
  void CommandEffect(IT_CHANNEL& channel);
  // S7x after the voice assignment (the caller checks the S7x command).
  void VoiceAction(IT_CHANNEL& channel);
  // Envelope states from the voice's instrument when a note is assigned.
  void StartEnvelopes(IT_VOICE& voice);
  // After StartEnvelopes: the carry flags' envelopes from the channel's
  // last note of the same instrument (IT_PLAY_RULES::envelopeCarry).
  void CarryEnvelopes(IT_VOICE& voice, const IT_VOICE& from);
  // Values at the current position: 64 / 0 when the envelope is off.
  int VolumeEnvelopeValue(IT_VOICE& voice);
  int PanningEnvelopeValue(IT_VOICE& voice);
  // Of an instrument's pitch envelope (not a filter one).
  int PitchEnvelopeValue(IT_VOICE& voice);
  void HoldEnvelope(IT_VOICE& voice, uint8_t bit, bool off);
  // True once the volume envelope is on, has ended and its value was 0.
  bool VolumeEnvelopeFinished(const IT_VOICE& voice);
  // The second filter call of a filter envelope, if the voice has one.
  void ApplyFilterEnvelope(IT_VOICE& voice, int cutoff, int resonance);
  // Frequency through the pitch envelope, then through the auto-vibrato.
  uint32_t ApplyPitchEnvelope(IT_VOICE& voice, uint32_t frequency);
  uint32_t ApplyAutoVibrato(IT_VOICE& voice, uint32_t frequency);
  // End of each voice update: the envelopes advance, then the fade-out.
  void AdvanceEnvelopes(IT_VOICE& voice);
  void RunFadeOut(IT_VOICE& voice);
  // Random variations of the instrument's global volume and of a pan.
  int RandomInstrumentVolume(const IT_INSTRUMENT& instrument);
  int RandomPan(const IT_INSTRUMENT& instrument, int pan);

  // Voice operations the effects use too.
  void KeyOff(IT_VOICE& voice);
  void MarkCut(IT_VOICE& voice);
  void Detach(IT_VOICE& voice);
  void ApplyAction(IT_VOICE& voice, int action);  // new-note action codes

  const IT_PLAY_RULES rules;

  // Loaded song.
  char songName[27] = {};
  uint16_t orderCount = 0;
  uint16_t instrumentCount = 0;
  uint16_t sampleCount = 0;
  uint16_t patternCount = 0;
  uint16_t createdWith = 0;
  uint16_t compatibleWith = 0;
  uint16_t songFlags = 0;
  uint16_t specialFlags = 0;
  uint8_t initialGlobalVolume = 0;
  uint8_t mixVolume = 0;
  uint8_t initialSpeed = 0;
  uint8_t initialTempo = 0;
  uint8_t panSeparation = 0;
  uint16_t messageLength = 0;
  uint32_t messageOffset = 0;
  uint8_t channelPan[kItChannels] = {};
  uint8_t channelVolume[kItChannels] = {};
  std::vector<uint8_t> orders;
  std::vector<uint32_t> instrumentOffsets;
  std::vector<uint32_t> sampleOffsets;
  std::vector<uint32_t> patternOffsets;
  IT_MIDI_CONFIG midi;
  std::vector<char> message;  // with its NUL; empty when none was read
  std::vector<IT_INSTRUMENT> instruments;  // the first 255 of instrumentCount
  std::vector<std::array<char, 27>> unreachableInstrumentNames;  // the others'
  std::vector<IT_SAMPLE> samples;  // sampleCount records, never resized
  std::vector<IT_PATTERN> patterns;  // patternCount + 1, the last one empty

  // Playback state beside the sequencing the engines share. The order
  // position is a byte here: it wraps at 256.
  uint8_t globalVolume = 0;
  uint16_t tick = 0;
  uint16_t extraTicks = 0;  // S6x, for the current row
  uint8_t patternDelayCount = 0;
  uint8_t patternDelayRequest = 0;
  uint8_t currentPatternNumber = 0;
  const IT_PATTERN* currentPattern = nullptr;
  IT_CELL rowBuffer[kItChannels];
  IT_CHANNEL channels[kItChannels];
  IT_VOICE voices[kItAccurateVoices];  // VoiceSlots() of them in play

 private:
  // Loading (it_loader.cpp).
  void ReadHeader();
  void ReadMidiConfig();
  void ReadMessage();
  void LoadInstruments();
  void LoadSamples();
  void ReadSampleHeader(IT_SAMPLE& sample, uint32_t offset);
  // The body goes to the driver, its length held to what the file has; a
  // compressed one comes with its span.
  void LoadSampleBody(IT_SAMPLE& sample, const IT_COMPRESSED_SPAN* span, SAMPLE_BODIES& bodies);
  void LoadPatterns();
  void MakeSampleModeInstruments();
  long fileSize_ = 0;

  // Replay (it_replay.cpp).
  void StartRow();
  void ChangePosition();
  bool PatternLoopUnderWay() const;
  void ProcessNote(IT_CHANNEL& channel);
  int NoteDelay(const IT_CELL& cell) const;
  void NoteSetUp(IT_CHANNEL& channel);
  bool KeyboardPlays(const IT_CHANNEL& channel, uint8_t mask) const;
  void PortamentoSampleSwitch(IT_CHANNEL& channel);
  void NoteDelayedVolumeColumn(IT_CHANNEL& channel);

  // Virtual voices (it_voices.cpp).
  void InitVoice(IT_VOICE& voice, int slot);
  void VoiceCheck();
  void AssignVoice(IT_CHANNEL& channel, IT_VOICE* previous);
  void DuplicateCheck(IT_CHANNEL& channel);
  IT_VOICE* SearchVoice();
  void StartNoteOn(IT_CHANNEL& channel, IT_VOICE& voice);
  void TransferParameters(IT_CHANNEL& channel);
  void UpdateVoice(IT_VOICE& voice);
  // The tracker's Oxx beside a note that slides to: the voice plays on from
  // the offset.
  void OffsetWithPortamento(IT_CHANNEL& channel);
  void StartDriverVoice(IT_VOICE& voice);
  uint32_t VoiceLevel(const IT_VOICE& voice) const;

  // The live view's (it_cells.cpp): the pattern an order position plays, or
  // null; the channels any pattern uses, found once.
  const IT_PATTERN* PatternAtPosition(int at) const;
  uint64_t UsedChannelMask();
  uint64_t usedChannels_ = 0;
  bool usedChannelsKnown_ = false;
};

// The internal pattern form (it_pattern.cpp). Decoding never reads past
// packed + size; rows the data does not reach are empty.
void ItDecodePattern(const uint8_t* packed, int size, int rowCount, IT_PATTERN& pattern);
void ItMakeEmptyPattern(IT_PATTERN& pattern);
void ItFetchRow(const IT_PATTERN& pattern, int row, IT_CELL cells[kItChannels]);

// One 32-byte MIDI macro text field as codes (it_midi_config.cpp).
IT_MACRO ItParseMacro(const char text[32]);
void ItDefaultMacros(IT_MIDI_CONFIG& config);
// The configuration the tracker itself starts with (IT_PLAY_RULES).
void ItTrackerDefaultMacros(IT_MIDI_CONFIG& config);
