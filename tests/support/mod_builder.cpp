/*
 * Gathers settings through chained setters and turns them into a MOD image in Build, which changes
 * nothing and can be repeated. The channel count is fixed at construction because cell positions
 * depend on it. The order table decides how many patterns are written, so cells in a pattern above
 * the highest order are left out, and SampleBodyOffset is only final once the orders are set.
 */
#include "tests/support/mod_builder.h"

#include <algorithm>

#include "formats/mod/mod_tables.h"

namespace {

// High byte first: 428 is stored as 0x01 0xAC.
void PutWord(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// Fills exactly length bytes, cutting longer text and padding shorter text with zeros.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t length) {
  for (size_t i = 0; i < length; i++)
    out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace

ModBuilder::ModBuilder(int channels, const std::string& signature)
    : channels_(channels), signature_(signature) {}

ModBuilder& ModBuilder::Title(const std::string& title) {
  title_ = title;
  return *this;
}

ModBuilder& ModBuilder::Sample(int number, const ModSampleHeader& header) {
  samples_[number - 1] = header;
  return *this;
}

ModBuilder& ModBuilder::SongLength(int length) {
  songLength_ = length;
  return *this;
}

ModBuilder& ModBuilder::Order(int position, int pattern) {
  orders_[position] = static_cast<uint8_t>(pattern);
  return *this;
}

ModBuilder& ModBuilder::Cell(int pattern, int row, int channel, int sample, int note, int effect,
                             int info) {
  const int period = note ? ModPeriodTable[0][note - 1] : 0;
  return PeriodCell(pattern, row, channel, sample, period, effect, info);
}

// The sample number is split around the period: sample 17, period 428, effect 12 and info 64 give
// 0x11 0xAC 0x1C 0x40. An effect above 15 would spill into the sample bits.
ModBuilder& ModBuilder::PeriodCell(int pattern, int row, int channel, int sample, int period,
                                   int effect, int info) {
  return RawCell(pattern, row, channel,
                 static_cast<uint8_t>((sample & 0x10) | ((period >> 8) & 15)),
                 static_cast<uint8_t>(period), static_cast<uint8_t>(((sample & 15) << 4) | effect),
                 static_cast<uint8_t>(info));
}

ModBuilder& ModBuilder::RawCell(int pattern, int row, int channel, uint8_t b0, uint8_t b1,
                                uint8_t b2, uint8_t b3) {
  std::vector<uint8_t>& bytes = PatternBytes(pattern);
  // Cells are stored row by row, 4 bytes each: row 2, channel 1 of 4 channels lies at byte 36.
  const size_t at = static_cast<size_t>((row * channels_ + channel) * 4);
  bytes[at] = b0;
  bytes[at + 1] = b1;
  bytes[at + 2] = b2;
  bytes[at + 3] = b3;
  return *this;
}

ModBuilder& ModBuilder::Trailing(int bytes) {
  trailing_ = bytes;
  return *this;
}

// Creates the pattern on first use; an empty vector marks one never written. The reference may
// dangle once a later call grows the list.
std::vector<uint8_t>& ModBuilder::PatternBytes(int pattern) {
  if (static_cast<int>(patterns_.size()) <= pattern) patterns_.resize(pattern + 1);
  std::vector<uint8_t>& bytes = patterns_[pattern];
  if (bytes.empty()) bytes.assign(static_cast<size_t>(64 * channels_ * 4), 0);
  return bytes;
}

// Looks at all 128 slots, whatever the song length, and gives at least 1.
int ModBuilder::PatternCount() const {
  return *std::max_element(orders_, orders_ + 128) + 1;
}

int ModBuilder::SampleBodyOffset() const {
  return kPatternOffset + PatternCount() * 64 * channels_ * 4;
}

std::vector<uint8_t> ModBuilder::Build() const {
  std::vector<uint8_t> out;
  PutText(out, title_, 20);
  for (const ModSampleHeader& s : samples_) {
    PutText(out, s.name, 22);
    PutWord(out, s.lengthWords);
    out.push_back(static_cast<uint8_t>(s.finetune));
    out.push_back(static_cast<uint8_t>(s.volume));
    PutWord(out, s.loopStartWords);
    PutWord(out, s.loopLengthWords);
  }
  out.push_back(static_cast<uint8_t>(songLength_));
  out.push_back(127);
  out.insert(out.end(), orders_, orders_ + 128);
  PutText(out, signature_, 4);
  // Stands in for patterns the orders reach but no cell was written to.
  const std::vector<uint8_t> empty(static_cast<size_t>(64 * channels_ * 4), 0);
  for (int p = 0; p < PatternCount(); p++) {
    const bool written = p < static_cast<int>(patterns_.size()) && !patterns_[p].empty();
    const std::vector<uint8_t>& bytes = written ? patterns_[p] : empty;
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  for (const ModSampleHeader& s : samples_) {
    // A body longer than the header's length is cut. The padding ramp wraps at a byte, so index 64
    // gives 0 again.
    for (int i = 0; i < s.lengthWords * 2; i++)
      out.push_back(static_cast<uint8_t>(i < static_cast<int>(s.body.size()) ? s.body[i] : i * 4));
  }
  out.insert(out.end(), static_cast<size_t>(trailing_), 0);
  return out;
}
