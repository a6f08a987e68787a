// Builds small IT files in memory for the loader and engine tests: header,
// order list, offset lists, edit history, MIDI configuration, message,
// instruments in the new and the old layout, sample headers with plain or
// compressed bodies, and patterns packed with remembered masks and values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One pattern entry. Fields left at -1 are not stored. Commands are letters
// ('A'..'Z') or raw numbers below 'A' (0 means none is stored).
struct ItCell {
  int row = 0;
  int channel = 0;
  int note = -1;
  int instrument = -1;
  int volume = -1;
  int command = 0;
  int parameter = 0;
};

struct ItEnvelopePlan {
  int flags = 0;
  int nodeCount = -1;  // -1 = nodes.size()
  int loopBegin = 0, loopEnd = 0, sustainBegin = 0, sustainEnd = 0;
  std::vector<std::pair<int, int>> nodes = {};  // {value, tick}
};

struct ItInstrumentPlan {
  std::string tag = "IMPI";
  std::string name = "instrument";
  int newNoteAction = 0;
  int duplicateCheckType = 0;
  int duplicateCheckAction = 0;
  int fadeOut = 0;  // the old layout stores half of it
  int pitchPanSeparation = 0;
  int pitchPanCentre = 60;
  int globalVolume = 128;
  int defaultPan = 128 | 32;  // not used
  int randomVolume = 0;
  int randomPan = 0;
  int cutoff = 0;
  int resonance = 0;
  // Note n plays {n, sample} unless keyboard is given (120 {note, sample}).
  int sample = 1;
  std::vector<std::pair<int, int>> keyboard = {};
  ItEnvelopePlan volume = {}, panning = {}, pitch = {};
  // Old layout only: node pairs {tick, value} exactly as stored (the volume
  // envelope's nodes are used when this is empty, ended by a 255 pair).
  std::vector<std::pair<int, int>> oldNodes = {};
};

struct ItSamplePlan {
  std::string tag = "IMPS";
  std::string name = "sample";
  int globalVolume = 64;
  int defaultVolume = 64;
  int defaultPan = 0;
  bool hasData = true;
  bool sixteenBit = false;
  bool loop = false, sustain = false, bidi = false, sustainBidi = false;
  bool compressed = false;
  bool it215 = false;  // convert flag bit 2
  bool isSigned = true;
  uint32_t length = 100;  // frames of data; the header may claim another
  int64_t lengthField = -1;  // -1 = length
  uint32_t loopBegin = 0, loopEnd = 0, sustainBegin = 0, sustainEnd = 0;
  uint32_t c5Speed = 8363;
  int vibratoSpeed = 0, vibratoDepth = 0, vibratoRate = 0, vibratoWaveform = 0;
  std::vector<int> values = {};  // frames; empty = a small ramp
  int64_t dataOffset = -1;  // -1 = where the builder puts the body
};

struct ItPatternPlan {
  std::vector<ItCell> cells = {};
  int rows = 64;
  std::vector<uint8_t> packed = {};  // stored instead of the cells when not empty
  int lengthWord = -1;          // -1 = the packed size
  bool absent = false;          // offset 0
};

struct ItSongPlan {
  std::string name = "tarvex test";
  std::vector<int> orders = {0, 255};
  int createdWith = 0x214;
  int compatibleWith = 0x214;
  int songFlags = 4 | 8;  // instruments, linear slides
  int globalVolume = 128;
  int mixVolume = 48;
  int speed = 6;
  int tempo = 125;
  std::array<uint8_t, 64> channelPan = MakeArray(32);
  std::array<uint8_t, 64> channelVolume = MakeArray(64);
  std::vector<ItInstrumentPlan> instruments = {ItInstrumentPlan{}};
  bool oldLayout = false;  // write instruments in the old layout
  std::vector<ItSamplePlan> samples = {ItSamplePlan{}};
  std::vector<ItPatternPlan> patterns = {ItPatternPlan{}};
  // 153 texts (9 global, 16 parametered, 128 fixed); none: no configuration.
  std::vector<std::string> midi = {};
  bool message = false;  // special flag bit 0
  std::string messageText;
  int64_t messageOffset = -1;  // -1 = where the builder puts the text
  int messageLength = -1;      // -1 = the text's size
  int editHistory = -1;        // entries; -1 = none
  // Offsets written instead of the built ones (by index, when given).
  std::vector<uint32_t> instrumentOffsets, sampleOffsets, patternOffsets = {};

  static std::array<uint8_t, 64> MakeArray(uint8_t value) {
    std::array<uint8_t, 64> a;
    a.fill(value);
    return a;
  }
};

struct ItImage {
  std::vector<uint8_t> bytes = {};
  std::vector<std::size_t> instruments, samples, sampleBodies, patterns = {};
  std::size_t headerEnd = 0;  // first byte after the offset lists
};

// Packs rows 0..rows-1 of the cells, reusing masks and values the way the
// tracker does: a channel byte without bit 7 when the mask repeats, and the
// repeat bits 4..7 for values equal to the channel's last ones.
std::vector<uint8_t> PackItPattern(const std::vector<ItCell>& cells, int rows = 64);
ItImage BuildIt(const ItSongPlan& plan);
