// Periods and frequencies in the two XM frequency modes, and the
// instrument auto-vibrato.
#include "formats/xm/xm_module.h"

namespace {

constexpr uint32_t kAmigaClock = 14317456;
constexpr int kAutoVibratoSine = 0, kAutoVibratoSquare = 1, kAutoVibratoRampDown = 2,
              kAutoVibratoRampUp = 3;

bool LinearMode(uint16_t songFlags) { return (songFlags & 1) != 0; }

// Takes a phase a of 0..255 and returns -64..64. Both ramps jump at phase 128: the falling one
// runs from 63 there down to -64 at phase 127, the rising one from -64 up to 63.
int AutoVibratoWave(int type, int a) {
  switch (type) {
    case kAutoVibratoSine:
      return a < 128 ? AutoVibratoSineTable[a] : -AutoVibratoSineTable[a - 128];
    case kAutoVibratoSquare:
      return a < 128 ? 64 : -64;
    case kAutoVibratoRampDown:
      return 63 - (((a + 128) & 255) >> 1);
    case kAutoVibratoRampUp:
      return (((a + 128) & 255) >> 1) - 64;
    default:
      return 0;  // types the tracker does not offer do not modulate
  }
}

}  // namespace

uint16_t QMODULE_XM::GetPeriod(int note, int finetune) const {
  int n = note & 255;
  // Past B-9 neither mode has a period in 16 bits or in its table.
  if (n > kXmHighestNote) n = kXmHighestNote;
  // Linear periods fall by 64 a semitone: note 48 at finetune 0 gives 4608, which GetFrequency
  // splits into 6 octaves and step 0, so 535232 >> 6 = 8363.
  if (LinearMode(songFlags)) return static_cast<uint16_t>(7680 - 64 * n - finetune / 2);
  const int octave = n / 12;
  const int semitone = n % 12;
  const int k = finetune / 16;
  const uint32_t p1 = AmigaPeriod(8 * semitone + k);
  int r, k2;
  if (finetune < 0) {
    k2 = k - 1;
    r = (-finetune) % 16;
  } else {
    k2 = k + 1;
    r = finetune % 16;
  }
  // Blends two neighbouring steps in sixteenths: finetune -20 gives k = -1, k2 = -2 and r = 4, so
  // 12 parts to 4. At -128 r is 0, which keeps index -9 from being looked up.
  const uint32_t p2 = r != 0 ? AmigaPeriod(8 * semitone + k2) : 0;
  return static_cast<uint16_t>(((p1 * (16 - r) + p2 * r) * 2) >> octave);
}

uint32_t QMODULE_XM::GetFrequency(uint32_t period) const {
  if (LinearMode(songFlags)) {
    const uint32_t shift = period / kLinearSteps;
    // Shifting a 32-bit value by 32 or more is undefined, so periods from 24576 up yield 0.
    return shift >= 32 ? 0 : LinearFrequencyTable[period % kLinearSteps] >> shift;
  }
  return period != 0 ? kAmigaClock / period : 0;
}

int XmAutoVibrato(const XM_INSTRUMENT& instrument, XM_CHANNEL& channel, int period) {
  const int v = AutoVibratoWave(instrument.vibratoType, channel.autoVibratoPosition);
  const int sweep = instrument.vibratoSweep;
  int depth;
  if (channel.keyOn) {
    if (channel.autoVibratoSweep < sweep) {
      // Depth 8 and sweep 16 give 8 at count 4 and reach the full 32 after 16 ticks. The test
      // above also rules out a division by a sweep of 0.
      depth = instrument.vibratoDepth * channel.autoVibratoSweep * 4 / sweep;
      channel.autoVibratoSweep++;
    } else {
      depth = instrument.vibratoDepth * 4;
    }
  } else {
    // A sweep still running at key-off ends the auto-vibrato.
    depth = channel.autoVibratoSweep >= sweep ? instrument.vibratoDepth * 4 : 0;
  }
  channel.autoVibratoPosition =
      static_cast<uint8_t>(channel.autoVibratoPosition + instrument.vibratoRate);
  return ClampXmPeriod(period - ((v * depth) >> 8));
}
