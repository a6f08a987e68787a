// A small encoder for block-compressed sample data, used to build test and
// benchmark fixtures. It codes every sample with the narrowest width that
// holds it, so a varied signal exercises every kind of width change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sample_fixture {

// LSB-first bit writer: the first bit written is bit 0 of the first byte.
class BitWriter {
 public:
  void Put(uint32_t value, unsigned bits) {
    for (unsigned i = 0; i < bits; i++) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1u << used_);
      used_ = (used_ + 1) & 7;
    }
  }
  // Starts the next write on a fresh byte.
  void Align() { used_ = 0; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  unsigned used_ = 0;
};

struct EncoderCounts {
  int shortEscapes = 0;    // width change from widths 1..6
  int windowChanges = 0;   // width change from the middle widths
  int fullWidthChanges = 0;  // width change from the widest width
};

// Encodes values (int8 or int16 range by wide) as blocks of 8000h (8-bit) or
// 4000h (16-bit) samples, each preceded by its little-endian byte count.
inline std::vector<uint8_t> CompressSamples(const std::vector<int>& values, bool wide,
                                            bool secondOrder, EncoderCounts* counts = nullptr) {
  const unsigned maxWidth = wide ? 17 : 9;
  const unsigned changeBits = wide ? 4 : 3;
  const int halfWindow = wide ? 8 : 4;
  const uint32_t mask = wide ? 0xFFFF : 0xFF;
  const int sampleBits = wide ? 16 : 8;
  const size_t blockSamples = wide ? 0x4000 : 0x8000;
  EncoderCounts local;
  EncoderCounts& count = counts ? *counts : local;

  auto toSigned = [&](uint32_t v) {
    v &= mask;
    return static_cast<int>(v) - ((v >> (sampleBits - 1)) ? static_cast<int>(mask) + 1 : 0);
  };
  auto fits = [&](int value, unsigned w) {
    if (w >= maxWidth) return true;
    const int half = 1 << (w - 1);
    if (w <= 6) return value > -half && value < half;
    return value >= -half + halfWindow && value < half - halfWindow;
  };

  std::vector<uint8_t> out;
  for (size_t begin = 0; begin < values.size(); begin += blockSamples) {
    const size_t end = begin + blockSamples < values.size() ? begin + blockSamples : values.size();
    BitWriter bits;
    unsigned width = maxWidth;
    int previous = 0, previousDelta = 0;
    for (size_t i = begin; i < end; i++) {
      int code = toSigned(static_cast<uint32_t>(values[i] - previous));
      previous = values[i];
      if (secondOrder) {
        const int delta = code;
        code = toSigned(static_cast<uint32_t>(delta - previousDelta));
        previousDelta = delta;
      }
      unsigned target = 1;
      while (!fits(code, target)) target++;
      if (target != width) {
        if (width <= 6) {
          bits.Put(1u << (width - 1), width);
          bits.Put(target < width ? target - 1 : target - 2, changeBits);
          count.shortEscapes++;
        } else if (width < maxWidth) {
          const uint32_t lo = (mask >> (maxWidth - width)) - halfWindow;
          bits.Put(lo + (target < width ? target : target - 1), width);
          count.windowChanges++;
        } else {
          bits.Put((mask + 1) | (target - 1), width);
          count.fullWidthChanges++;
        }
        width = target;
      }
      bits.Put(static_cast<uint32_t>(code) & (width >= maxWidth ? mask : (1u << width) - 1), width);
    }
    const size_t size = bits.Bytes().size();
    out.push_back(static_cast<uint8_t>(size));
    out.push_back(static_cast<uint8_t>(size >> 8));
    out.insert(out.end(), bits.Bytes().begin(), bits.Bytes().end());
  }
  return out;
}

}  // namespace sample_fixture
