// Tone portamento, vibrato and the slides, for the commands and the volume
// column alike.
#include "formats/it/it_effects_shared.h"

#include <cstdlib>

#include "formats/it/it_slides.h"
#include "formats/it/it_tables.h"

int ItWaveValue(int waveform, uint8_t position) {
  if (waveform >= 0 && waveform < kItWaveforms) return WaveTable[waveform][position];
  return (std::rand() & 127) - 64;
}

uint32_t ItSlideUp(const QMODULE_IT& song, uint32_t frequency, int m) {
  return SlideFrequencyUp(frequency, m, song.LinearSlides());
}

uint32_t ItSlideDown(const QMODULE_IT& song, uint32_t frequency, int m) {
  return SlideFrequencyDown(frequency, m, song.LinearSlides());
}

void ItTonePortamento(const QMODULE_IT& song, IT_CHANNEL& channel, int parameter) {
  // A reference, so the parameter is remembered in whichever field the song's mode selects.
  // Without compatible Gxx that is the pitch slide memory, which G then shares.
  uint8_t& memory = song.CompatibleGxx() ? channel.portamentoMemory : channel.pitchSlideMemory;
  RememberOnFirstTick(channel.tick, memory, parameter);
  const uint32_t target = channel.portamentoTarget;
  // Tick 0 only updates the memory, and a target of 0 means there is nowhere to slide.
  if (channel.tick == 0 || target == 0) return;
  const int m = memory;
  if (channel.frequency < target) {
    const uint32_t f = ItSlideUp(song, channel.frequency, m);
    // Stops at the target when a step would pass it, so the pitch cannot swing around it.
    channel.frequency = f > target ? target : f;
  } else if (channel.frequency > target) {
    const uint32_t f = ItSlideDown(song, channel.frequency, m);
    channel.frequency = f < target ? target : f;
  }
}

void ItVibrato(const QMODULE_IT& song, IT_CHANNEL& channel) {
  channel.temporaryFrequencyInUse = 1;
  // Decides whether the position moves before or after the wave is read. Under old effects, tick 0
  // leaves it where it is in both orders.
  const bool stepsFirst = song.rules.waveformSteps;
  if (stepsFirst && (channel.tick != 0 || !song.OldEffects()))
    channel.vibratoPosition =
        static_cast<uint8_t>(channel.vibratoPosition + 4 * channel.vibratoSpeed);
  const int w = ItWaveValue(channel.vibratoWaveform, channel.vibratoPosition);
  const int product = w * channel.vibratoDepth;
  // Old effects swing twice as far and the other way: wave 64 at depth 32 gives 2048, so d is -16
  // instead of 8.
  const int d = song.OldEffects() ? -(product >> 7) : product >> 8;
  if (d > 0) {
    channel.temporaryFrequency = ItSlideUp(song, channel.frequency, d);
  } else if (d < 0) {
    channel.temporaryFrequency = ItSlideDown(song, channel.frequency, -d);
  } else {
    channel.temporaryFrequency = channel.frequency;
  }
  if (!stepsFirst && (channel.tick != 0 || !song.OldEffects()))
    channel.vibratoPosition =
        static_cast<uint8_t>(channel.vibratoPosition + 4 * channel.vibratoSpeed);
}
