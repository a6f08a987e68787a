/*
 * Slides a channel's period towards its tone portamento target and swings its output period for
 * vibrato. XmTonePortamento stores the speed and hands the move to XmTonePortamentoStep, which
 * effect 5 calls directly; the song's rules choose between two steps there. Vibrato changes only
 * the output period, so the slide's own period survives it.
 */
#include "formats/xm/xm_effects_shared.h"

#include "module/waveforms.h"

void XmTonePortamento(const QMODULE_XM& song, XM_CHANNEL& channel, int speed) {
  channel.trigger = 0;
  if (speed != 0) channel.tonePortamentoSpeed = static_cast<uint16_t>(speed);
  if (channel.tick != 0) XmTonePortamentoStep(song, channel);
}

namespace {

// The tracker's step: on in the note's direction until the target is
// reached or passed, whatever moved the period since.
void TrackerTonePortamentoStep(const QMODULE_XM& song, XM_CHANNEL& channel) {
  if (channel.portamentoDirection == 0) return;
  const int target = channel.portamentoTarget;
  const int step = channel.tonePortamentoSpeed * 4;
  int moved = channel.period + (channel.portamentoDirection > 0 ? step : -step);
  // From 1000 down to 990 at speed 5, the step of 20 gives 980, which becomes 990. The direction
  // stays set, so later steps land on 990 again.
  if (channel.portamentoDirection > 0 ? moved >= target : moved <= target) moved = target;
  XmSetPeriod(channel, moved);
  // Only the output is rounded; the next step goes on from the exact period.
  if (song.rules.glissando && channel.glissando)
    channel.outputPeriod = ClampXmPeriod(
        song.GetPeriod(song.NearestNote(channel.period, channel.finetune), channel.finetune));
}

}  // namespace

void XmTonePortamentoStep(const QMODULE_XM& song, XM_CHANNEL& channel) {
  if (song.rules.tonePortamentoAsTracker) {
    TrackerTonePortamentoStep(song, channel);
    return;
  }
  const int target = channel.portamentoTarget;
  const int period = channel.period;
  // A target of 0 means there is nothing to slide to.
  if (target == 0 || target == period) return;
  const int step = channel.tonePortamentoSpeed * 4;
  int moved;
  if (period < target)
    moved = target - period < step ? target : period + step;
  else
    moved = period - target < step ? target : period - step;
  XmSetPeriod(channel, moved);
}

// Waveform 3 plays as the square.
void XmVibratoStep(XM_CHANNEL& channel) {
  const int wave = VibratoWaveValue(channel.vibratoWaveform, channel.vibratoPosition);
  // A wave of 255 at depth 15 gives 3825 >> 7 = 29, so 116.
  const int delta = ((wave * channel.vibratoDepth) >> 7) * 4;
  const int sign = (channel.vibratoPosition & 32) ? -1 : 1;
  channel.outputPeriod = ClampXmPeriod(channel.period + sign * delta);
  if (channel.tick != 0)
    channel.vibratoPosition =
        static_cast<uint8_t>((channel.vibratoPosition + channel.vibratoSpeed) & 63);
}
