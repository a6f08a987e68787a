// The engine's effect steps that the commands (it_effects.cpp, the S command
// in it_effects_special.cpp) and the volume column share: the waveforms, the
// slides in the song's mode, tone portamento and vibrato on a channel. The
// memories and the volume slide rule are those of module/.
#pragma once

#include <cstdint>

#include "formats/it/it_module.h"
#include "module/effect_memory.h"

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
