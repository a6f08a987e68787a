// Random variations, auto-vibrato and fade-out steps of a voice.
#include "formats/it/it_voice_modulation_rules.h"

#include "formats/it/it_slides.h"
#include "formats/it/it_tables.h"

namespace {

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

int ItRandomVolume(int volume, int variation, int r) {
  // With r & 255 at 0..255 and a variation of 100, spread runs from -199 to 199, so the volume
  // varies from 0 to twice itself before the clamp.
  const int spread = ((((r & 255) - 128) * variation) >> 6) + 1;
  return Clamp(volume + spread * volume / 199, 0, 128);
}

int ItRandomPan(int pan, int variation, int r) {
  return Clamp(pan + ((((r & 255) - 128) * variation) >> 7), 0, 64);
}

uint32_t ItAutoVibrato(uint32_t frequency, const AUTO_VIBRATO& vibrato, uint8_t& position,
                       uint16_t& sweep, int random) {
  if (vibrato.depth == 0) return frequency;
  sweep = static_cast<uint16_t>(sweep + vibrato.rate);
  int depth = sweep >> 8;
  if (depth > vibrato.depth) {
    depth = vibrato.depth;
    // Taking the step back holds sweep at its last value within the depth instead of letting it
    // climb on every tick.
    sweep = static_cast<uint16_t>(sweep - vibrato.rate);
  }
  if (vibrato.speed == 0) return frequency;
  position = static_cast<uint8_t>(position + vibrato.speed);
  const int w = vibrato.waveform < kItWaveforms ? WaveTable[vibrato.waveform][position]
                                                : (random & 127) - 64;
  // A w of -64 at depth 32 gives -2048 >> 8 = -8 linear steps, half a semitone down.
  return ShiftFrequency(frequency, (w * depth) >> 8);
}

uint16_t ItFadeStep(uint16_t level, uint16_t fadeOut) {
  return fadeOut > level ? 0 : static_cast<uint16_t>(level - fadeOut);
}
