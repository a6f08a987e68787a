// The engine's effect steps that the commands (it_effects.cpp, the S command
// in it_effects_special.cpp) and the volume column share: the memories, the
// volume slide rule, the slides in the song's mode, tone portamento and
// vibrato on a channel.
#pragma once

#include <cstdint>

#include "formats/it/it_module.h"

inline int ItClamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

// On tick 0 a non-zero parameter replaces the memory.
template <typename T>
void ItRemember(const IT_CHANNEL& channel, T& memory, int parameter) {
  if (channel.tick == 0 && parameter != 0) memory = static_cast<T>(parameter);
}

// The volume slide rule: fine slides xF / Fy on tick 0, x0 / 0y slides on
// the other ticks, within 0..maximum.
int ItVolumeSlide(int value, int memory, int maximum, int tick);

// Vibrato, tremolo and the auto-vibrato read this: waveforms 0..2 from the
// wave table, any other a random value -64..63.
int ItWaveValue(int waveform, uint8_t position);

// Frequency slides of the channel by the song's slide mode.
uint32_t ItSlideUp(const QMODULE_IT& song, uint32_t frequency, int m);
uint32_t ItSlideDown(const QMODULE_IT& song, uint32_t frequency, int m);

// G: the memory takes a non-zero parameter, then the frequency moves
// towards the target from tick 1 on.
void ItTonePortamento(const QMODULE_IT& song, IT_CHANNEL& channel, int parameter);
// The channel's vibrato with its current speed, depth and waveform, into
// the temporary frequency.
void ItVibrato(const QMODULE_IT& song, IT_CHANNEL& channel);

// The command S with the S memory (it_effects_special.cpp).
void ItSpecialCommand(QMODULE_IT& song, IT_CHANNEL& channel, int parameter);
