// Builds small XM files in memory for the loader and engine tests: header
// and order table, patterns packed from a list of notes, instruments with
// envelopes, auto-vibrato and sample maps, and delta-coded 8- or 16-bit
// sample bodies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Effect numbers: 0..9 as digits, the letters as 10..35.
constexpr int XmEffect(char letter) { return letter >= 'A' ? letter - 'A' + 10 : letter - '0'; }
// Note field 1..96 for an octave and semitone (C-0 is 1).
constexpr int XmNote(int octave, int semitone) { return octave * 12 + semitone + 1; }
constexpr int kXmKeyOffNote = 97;

// One note of a pattern; fields left at 0 are not stored.
struct XmNoteCell {
  int row = 0;
  int channel = 0;
  int note = 0;
  int instrument = 0;
  int volume = 0;
  int effect = 0;
  int parameter = 0;
  bool unpacked = false;  // stored as 5 plain bytes instead of a mask
};

struct XmPatternPlan {
  int rows = 64;
  std::vector<XmNoteCell> notes = {};
  std::vector<uint8_t> packed = {};  // stored instead of the notes when not empty
  bool noData = false;               // packed size 0
  int packedSizeWord = -1;           // stored size; -1 = the data's size
  uint32_t headerLength = 9;         // the header's bytes past it are dropped
};

struct XmEnvelopePlan {
  std::vector<std::pair<int, int>> points = {};  // (tick, value)
  int flags = 0;                                 // 1 on, 2 sustain, 4 loop
  int sustain = 0, loopStart = 0, loopEnd = 0;
  int countByte = -1;  // -1 = points.size()
};

struct XmSamplePlan {
  std::string name = "sample";
  uint32_t frames = 1000;
  uint32_t loopStart = 0;   // frames
  uint32_t loopLength = 0;  // frames
  int loopType = 0;         // 0 none, 1 forward, 2 ping-pong, 3 none
  bool sixteenBit = false;
  int typeExtraBits = 0;  // stored in the type byte too
  int volume = 64;
  int finetune = 0;
  int panning = 128;
  int relativeNote = 0;
  std::vector<int> values = {};  // frame values; empty = a ramp
  int byteLengthOverride = -1;   // stored byte length
};

struct XmInstrumentPlan {
  std::string name = "instrument";
  std::vector<XmSamplePlan> samples = {XmSamplePlan{}};
  std::array<uint8_t, 96> sampleMap = {};
  XmEnvelopePlan volumeEnvelope = {}, panningEnvelope = {};
  int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
  int fadeout = 0;
  // -1 = 263 with samples, 29 without. With samples, the fields past a
  // smaller size are dropped; without, the 29 bytes are always stored.
  int headerSize = -1;
  uint32_t sampleHeaderSize = 40;  // stored only
};

struct XmSongPlan {
  std::string name = "tarvex test";
  int separator = 0x1A;
  std::string tracker = "tarvex builder";
  std::vector<int> orders = {0};
  int songLengthWord = -1;  // -1 = orders.size()
  int restart = 0;
  int channels = 4;
  int flags = 1;  // linear frequencies
  int tempo = 6;
  int bpm = 125;
  uint32_t headerSize = 276;     // below it, the order table and fields past it are dropped
  int patternCountWord = -1;     // -1 = patterns.size()
  int instrumentCountWord = -1;  // -1 = instruments.size()
  std::vector<XmPatternPlan> patterns = {XmPatternPlan{}};
  std::vector<XmInstrumentPlan> instruments = {XmInstrumentPlan{}};
};

struct XmImage {
  std::vector<uint8_t> bytes;
  std::vector<std::size_t> patterns;      // offset of each pattern header
  std::vector<std::size_t> instruments;   // offset of each instrument header
  std::vector<std::size_t> sampleBodies;  // in file order
};

// Packs rows x channels notes, masked unless a note asks to be unpacked.
std::vector<uint8_t> PackXmPattern(int rows, int channels, const std::vector<XmNoteCell>& notes);
// Delta-codes frame values as 8- or 16-bit little-endian data.
std::vector<uint8_t> DeltaCode(const std::vector<int>& values, bool sixteenBit);
XmImage BuildXm(const XmSongPlan& plan);
