// Pure rules of what an IT instrument and sample add to a voice besides its
// envelopes: random variations of volume and pan, the sample's auto-vibrato
// and the fade-out. Random bytes come in as arguments (the engine passes
// rand()), so every rule can be checked with chosen values.
#pragma once

#include <cstdint>

// The instrument global volume (0..128) of a new note; r is a random byte.
int ItRandomVolume(int volume, int variation, int r);
// A pan (0..64) varied by up to variation / 2 either way; r is a random byte.
int ItRandomPan(int pan, int variation, int r);

// A sample's automatic vibrato; waveforms above 2 take the random value.
struct AUTO_VIBRATO {
  uint8_t speed;
  uint8_t depth;
  uint8_t rate;
  uint8_t waveform;
};
// One tick of auto-vibrato on a voice's frequency: the depth grows by rate /
// 256 per tick up to the sample's depth. `random` is any int; its low 7 bits
// are used.
uint32_t ItAutoVibrato(uint32_t frequency, const AUTO_VIBRATO& vibrato, uint8_t& position,
                       uint16_t& sweep, int random);

// The fade level after one tick of fading.
uint16_t ItFadeStep(uint16_t level, uint16_t fadeOut);
