// What the robustness checks know of each format: a few generated songs (the
// truncation and mutation sweep starts from them, and so do the fuzzers'
// seed corpora), the memory bombs its loader must withstand and the messages
// a load of it may end with. A format joins with one file of cases (its
// songs and bombs, declared below; the file and its builder are listed in
// cases.cmake) and its entry in format_table.cpp; the fuzz target of the
// format then finds its seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GeneratedSong {
  std::string name;
  std::vector<uint8_t> bytes;
  // The sweep cuts at every byte up to here, then at even steps.
  std::size_t headerBytes;
};

struct MemoryBomb {
  std::string name;
  std::vector<uint8_t> bytes;
  // What the file's samples can decode to: the memory target is
  // 64 MiB + 8 x this.
  uint64_t decodableBytes;
  std::string message;  // the error the load ends with; empty: it loads
  // A plain file of the same size, for bombs that could make a load slow:
  // loading the bomb may take only a few times what loading this takes.
  std::vector<uint8_t> sameSizePlain = {};
};

struct RobustnessFormat {
  const char* name;  // as in the format registry
  std::vector<GeneratedSong> (*songs)();
  std::vector<MemoryBomb> (*bombs)();
  // Every message a load of this format may end with.
  std::vector<std::string> messages;
  // The most decoded sample bytes one stored byte can give (compression).
  unsigned decodeRatio;
};

const std::vector<RobustnessFormat>& RobustnessFormats();

// The memory target for a file whose samples can decode to decodableBytes.
constexpr uint64_t MemoryTarget(uint64_t decodableBytes) {
  return (uint64_t{64} << 20) + 8 * decodableBytes;
}

std::vector<GeneratedSong> ItSongs();
std::vector<MemoryBomb> ItBombs();
std::vector<GeneratedSong> ModSongs();
std::vector<MemoryBomb> ModBombs();
std::vector<GeneratedSong> S3mSongs();
std::vector<MemoryBomb> S3mBombs();
std::vector<GeneratedSong> XmSongs();
std::vector<MemoryBomb> XmBombs();
