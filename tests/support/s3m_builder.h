// Builds small S3M files in memory for the loader and engine tests: header,
// order list, parapointers, optional panning table, sample headers and
// bodies, and patterns packed from a list of cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One stored pattern entry. Fields left at -1 are not stored; a note or an
// instrument stores the pair. Commands are letters ('A'..'Z') or raw numbers
// below 'A' (0 means none is stored).
struct S3mCell {
  int row = 0;
  int channel = 0;
  int note = -1;
  int instrument = -1;
  int volume = -1;
  int command = 0;
  int info = 0;
};

constexpr int S3mNote(int octave, int semitone) { return (octave << 4) | semitone; }

struct S3mSamplePlan {
  std::string name = "sample";
  uint32_t length = 1000;  // frames; the body holds length x width bytes
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  int volume = 64;
  bool loop = false;
  bool stereo = false;
  bool sixteenBit = false;
  uint32_t c2Speed = 8363;
  // Where the tracker put the sample in a Gravis UltraSound's memory; 1 on
  // every sample of a file it wrote on a Sound Blaster.
  uint16_t gusAddress = 0;
  bool signature = true;  // "SCRS"
};

struct S3mPatternPlan {
  std::vector<S3mCell> cells;
  std::vector<uint8_t> packed;  // stored instead of the cells when not empty
  int lengthWord = -1;          // stored length word; -1 = the data's size
  bool absent = false;          // parapointer 0
};

struct S3mSongPlan {
  std::string name = "tarvex test";
  std::vector<int> orders = {0};
  int orderCountWord = -1;  // -1 = orders.size()
  int songFlags = 0;
  int trackerVersion = 0x1320;
  int speed = 6;
  int tempo = 125;
  int globalVolume = 64;
  int masterVolume = 0xB0;
  int sampleFormat = 2;
  // Channels 0..3 play left 1, right 1, left 2, right 2; the rest are off.
  std::array<uint8_t, 32> channelSettings = {0,   8,   1,   9,   255, 255, 255, 255, 255, 255, 255,
                                             255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                             255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  std::vector<uint8_t> panning;  // 32 bytes: written after marker 252
  std::vector<S3mSamplePlan> samples = {S3mSamplePlan{}};
  std::vector<S3mPatternPlan> patterns = {S3mPatternPlan{}};
};

struct S3mImage {
  std::vector<uint8_t> bytes;
  std::vector<std::size_t> sampleHeaders;  // file offsets
  std::vector<std::size_t> sampleBodies;
  std::vector<std::size_t> patterns;  // offset of each length word (0 if absent)
};

// Packs 64 rows of cells (rows outside 0..63 are not stored).
std::vector<uint8_t> PackS3mPattern(const std::vector<S3mCell>& cells);
S3mImage BuildS3m(const S3mSongPlan& plan);
