// Steps that the XM effects, the E subcommands and the volume column share:
// the volume and period rules, the memories, tone portamento, vibrato and
// the panning slides.
#pragma once

#include <algorithm>
#include <cstdint>

#include "formats/xm/xm_module.h"
#include "module/effect_memory.h"

// Volume and output volume together, within 0..64.
inline void XmSetVolume(XM_CHANNEL& channel, int volume) {
  channel.volume = channel.outputVolume = static_cast<uint8_t>(std::clamp(volume, 0, 64));
}

// Period and output period together, within 40..50000.
inline void XmSetPeriod(XM_CHANNEL& channel, int period) {
  channel.period = channel.outputPeriod = ClampXmPeriod(period);
}

inline void XmPanningSlideRight(XM_CHANNEL& channel, int x) {
  channel.panning = x >= 255 - channel.panning ? 255 : static_cast<uint8_t>(channel.panning + x);
}

inline void XmPanningSlideLeft(XM_CHANNEL& channel, int y) {
  channel.panning = y >= channel.panning ? 0 : static_cast<uint8_t>(channel.panning - y);
}

// 3xx and the volume column's Fx: the row's note only set the target, so
// nothing restarts; a non-zero speed is kept, and the period moves from the
// second tick on.
void XmTonePortamento(const QMODULE_XM& song, XM_CHANNEL& channel, int speed);
// The period towards the target by speed x 4, never past it; with the
// tracker's rules in the direction taken at the note, and with E3y on in
// semitones at the output.
void XmTonePortamentoStep(const QMODULE_XM& song, XM_CHANNEL& channel);

// The output period around the period; the position moves on later ticks.
void XmVibratoStep(XM_CHANNEL& channel);
