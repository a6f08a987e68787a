// SAMPLE_READER: turns a sample body as stored in a file (8/16-bit, signed or
// unsigned, plain or delta-coded, plain or block-compressed in the Impulse
// Tracker 2.14/2.15 scheme) into signed samples of the same width.
#pragma once

#include <cstdint>

class QINPUT;

// Samples kept after the end (or loop end) of every converted sample, so the
// mixer may read one step past it without a test.
constexpr uint32_t kGuardSamples = 16;

struct SAMPLE_READER {
  int16_t buffer[1024];  // one chunk on its way to the sample block
  QINPUT* stream = nullptr;
  uint16_t inputFlags = 0;
  uint16_t outputFlags = 0;
  int16_t deltaAccumulator = 0;
  uint8_t bitWidth = 0;
  uint8_t sums8[2] = {0, 0};
  uint16_t sums16[2] = {0, 0};
  uint16_t bitBuffer = 0;
  uint16_t bitsLeft = 0;
  uint16_t blockSamplesLeft = 0;

  // Reads `length` samples of stored data from the stream's current position
  // and writes them, converted, to destination (int8_t or int16_t by
  // SF_16BIT of flags). The stream is left after the last byte consumed.
  void Convert(QINPUT* source, void* destination, uint32_t length, unsigned flags);
};

// Writes the kGuardSamples guard samples of a converted block of
// length + kGuardSamples samples: zeros after an unlooped sample, the loop's
// start repeated after a forward loop, the loop's end mirrored after a
// ping-pong loop. Loop points are limited to the block first, so nothing is
// read or written outside it.
void WriteGuardSamples(void* data, uint32_t length, uint32_t loopStart, uint32_t loopEnd,
                       unsigned flags);
