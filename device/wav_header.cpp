/*
 * Lays the header out byte by byte, low byte first, so the result does not depend on the host's
 * byte order.
 */
#include "device/wav_header.h"

#include <cstring>

namespace {

void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

}  // namespace

void BuildWavHeader(uint8_t* header, uint32_t rate, int channels, int bitsPerSample,
                    uint32_t dataBytes) {
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame, so 176400 bytes a second at 44100 Hz.
  uint32_t blockAlign = static_cast<uint32_t>(channels * bitsPerSample / 8);
  std::memcpy(header, "RIFF", 4);
  // This size leaves out the first 8 bytes: 1000 data bytes give 1036.
  Put32(header + 4, dataBytes + kWavHeaderBytes - 8);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 1);  // integer PCM
  Put16(header + 22, static_cast<uint32_t>(channels));
  Put32(header + 24, rate);
  Put32(header + 28, rate * blockAlign);
  Put16(header + 32, blockAlign);
  Put16(header + 34, static_cast<uint32_t>(bitsPerSample));
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, dataBytes);
}
