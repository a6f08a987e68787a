// Writes small MOD files in memory for the loader and engine tests: a title,
// 31 sample headers, the order table, a signature, patterns of cells and the
// sample bodies, in the stored big-endian layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModSampleHeader {
  std::string name;
  int lengthWords = 0;
  int finetune = 0;  // stored byte
  int volume = 64;   // stored byte
  int loopStartWords = 0;
  int loopLengthWords = 0;
  std::vector<int8_t> body;  // padded with a ramp up to the length
};

class ModBuilder {
 public:
  explicit ModBuilder(int channels = 4, const std::string& signature = "M.K.");

  ModBuilder& Title(const std::string& title);
  ModBuilder& Sample(int number, const ModSampleHeader& header);  // number 1..31
  ModBuilder& SongLength(int length);
  ModBuilder& Order(int position, int pattern);
  // note 1..60 is written as the finetune-0 period of that note, 0 as none.
  ModBuilder& Cell(int pattern, int row, int channel, int sample, int note, int effect = 0,
                   int info = 0);
  ModBuilder& PeriodCell(int pattern, int row, int channel, int sample, int period, int effect = 0,
                         int info = 0);
  ModBuilder& RawCell(int pattern, int row, int channel, uint8_t b0, uint8_t b1, uint8_t b2,
                      uint8_t b3);
  // Bytes after the last body. A memory stream is at its end once its last
  // byte is read, so a file must run past its bodies to load from memory.
  ModBuilder& Trailing(int bytes);

  std::vector<uint8_t> Build() const;
  // Offset of the first pattern byte and of the first sample body.
  static constexpr int kPatternOffset = 1084;
  int SampleBodyOffset() const;

 private:
  int PatternCount() const;
  std::vector<uint8_t>& PatternBytes(int pattern);

  int channels_;
  std::string signature_;
  std::string title_;
  ModSampleHeader samples_[31];
  int songLength_ = 1;
  uint8_t orders_[128] = {};
  std::vector<std::vector<uint8_t>> patterns_;
  int trailing_ = 4;
};
