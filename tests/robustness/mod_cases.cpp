// Generated MOD songs and memory bombs for the robustness checks.
#include "tests/robustness/format_table.h"
#include "tests/support/mod_builder.h"

namespace {

ModSampleHeader Sample(int words, int loopStart, int loopLength, int volume = 64,
                       int finetune = 0) {
  ModSampleHeader header;
  header.lengthWords = words;
  header.loopStartWords = loopStart;
  header.loopLengthWords = loopLength;
  header.volume = volume;
  header.finetune = finetune;
  return header;
}

GeneratedSong Song(const std::string& name, const ModBuilder& builder) {
  return {name, builder.Build(), ModBuilder::kPatternOffset};
}

}  // namespace

std::vector<GeneratedSong> ModSongs() {
  std::vector<GeneratedSong> songs;

  // Four channels: slides, vibrato, arpeggio, a pattern loop and a break.
  ModBuilder four;
  four.Title("four channels").Sample(1, Sample(32, 0, 32)).Sample(2, Sample(300, 0, 0, 40, 3));
  four.Sample(31, Sample(64, 60, 30, 64, 12)).SongLength(3).Order(1, 1).Order(2, 0);
  four.Cell(0, 0, 0, 1, 25, 0x3, 0x10).Cell(0, 1, 1, 2, 37, 0xE, 0x92);
  four.Cell(0, 2, 2, 31, 13, 0x4, 0x8F).Cell(0, 3, 3, 1, 60, 0x0, 0x37);
  four.Cell(0, 8, 0, 0, 0, 0xE, 0x60).Cell(0, 9, 0, 0, 0, 0xE, 0x62);
  four.Cell(1, 0, 0, 2, 1, 0xA, 0x0F).Cell(1, 4, 1, 1, 30, 0x7, 0x44);
  four.Cell(1, 5, 2, 31, 50, 0x9, 0x02).Cell(1, 6, 3, 0, 0, 0xD, 0x10);
  songs.push_back(Song("four", four));

  // Eight channels ("CD81"), orders past the song length, speed and tempo.
  ModBuilder eight(8, "CD81");
  for (int s = 1; s <= 8; s++) eight.Sample(s, Sample(16 * s, s, 4 * s, 8 * s, s));
  eight.SongLength(2).Order(1, 2).Order(5, 3);
  for (int ch = 0; ch < 8; ch++) eight.Cell(0, ch, ch, ch + 1, 10 + 5 * ch, 0x1 + ch % 6, 0x21);
  eight.Cell(0, 0, 0, 1, 20, 0xF, 0x03).Cell(0, 1, 1, 2, 20, 0xF, 0xC0);
  eight.Cell(2, 3, 4, 5, 44, 0xB, 0x00).Cell(3, 0, 7, 8, 59, 0xE, 0xD2);
  songs.push_back(Song("eight", eight));

  // Thirty-two channels, one short pattern of delays and retriggers.
  ModBuilder wide(32, "32CH");
  wide.Sample(1, Sample(8, 0, 2)).Sample(2, Sample(2, 0, 0));
  for (int ch = 0; ch < 32; ch++)
    wide.Cell(0, ch % 64, ch, 1 + ch % 2, 1 + ch, 0xE, 0x90 + ch % 16);
  wide.Cell(0, 40, 5, 1, 12, 0xE, 0xE3).Cell(0, 41, 6, 2, 0, 0xC, 0x40);
  songs.push_back(Song("wide", wide));
  return songs;
}

std::vector<MemoryBomb> ModBombs() {
  std::vector<MemoryBomb> bombs;

  // Order entries declare 128 patterns of 32 channels; the file holds one.
  ModBuilder patterns(32, "32CH");
  patterns.Order(127, 127).Cell(0, 0, 0, 0, 1);
  std::vector<uint8_t> cut = patterns.Build();
  cut.resize(ModBuilder::kPatternOffset + 64 * 32 * 4 + 10);
  bombs.push_back({"128 declared 32-channel patterns", cut, 0, "EOF while reading pattern data"});

  // 31 samples of the largest length, with no bodies behind them.
  ModBuilder lengths;
  for (int s = 1; s <= 31; s++) lengths.Sample(s, Sample(0xFFFF, 0, 0xFFFF));
  std::vector<uint8_t> headersOnly = lengths.Build();
  headersOnly.resize(ModBuilder::kPatternOffset + 64 * 4 * 4 + 1);
  bombs.push_back({"31 huge declared samples", headersOnly, 0, "sample body corrupted"});

  // Everything the format can hold, present: 128 patterns of 32 channels and
  // 31 full-length samples.
  ModBuilder full(32, "32CH");
  for (int s = 1; s <= 31; s++) full.Sample(s, Sample(0xFFFF, 100, 200));
  full.Order(127, 127);
  for (int p = 0; p < 128; p++) full.Cell(p, 0, 0, 1, 1);
  bombs.push_back({"largest MOD", full.Build(), 31 * 0x1FFFEull, ""});
  return bombs;
}
