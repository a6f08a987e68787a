// The parts of the replay that exist only for the tracker's own rules
// (xm_play_rules.h): the key-off, the restruck delayed note, the per-channel
// pattern loops and the semitone rounding of arpeggio and glissando.
#include <cstdlib>

#include "formats/xm/xm_effects_shared.h"
#include "formats/xm/xm_module.h"

namespace {

constexpr int kVolumeColumnSetPanning = 0xC;

}  // namespace

void QMODULE_XM::KeyOff(XM_CHANNEL& channel) {
  const bool wasOn = channel.keyOn != 0;
  channel.keyOn = channel.sustainAfterRelease = 0;
  const XM_INSTRUMENT& instrument = *channel.instrument;
  const XM_ENVELOPE& panning = instrument.panningEnvelope;
  // The tracker rewound only the volume envelope off its sustain point: a
  // panning envelope resting there never moves again.
  if (rules.envelopePositionAsTracker && wasOn && panning.On() &&
      (panning.flags & XM_ENVELOPE_SUSTAIN) &&
      channel.panningEnvelopePosition == panning.sustainTick)
    channel.panningSustainHeld = 1;
  if (rules.keyOffCutsAtOnce && !instrument.volumeEnvelope.On()) XmSetVolume(channel, 0);
}

bool QMODULE_XM::LoopUnderWay() const {
  if (!rules.patternLoopPerChannel) return loopCount != 0;
  for (int c = 0; c < channelCount; c++)
    if (channels[c].loopCount != 0) return true;
  return false;
}

// On its tick the delayed note is a new note whatever the row holds beside
// it: no portamento, no finetune from E5x, and the envelopes restart even
// without an instrument number or after a key-off.
void QMODULE_XM::PlayDelayedNote(XM_CHANNEL& channel, const XM_NOTE& note) {
  if (note.instrument != 0) {
    const int index = note.instrument - 1;
    channel.nextInstrument = &instruments[index < instrumentCount ? index : instrumentCount];
    if (!rules.instrumentSwitchesWithNote) channel.instrument = channel.nextInstrument;
  }
  const XM_SAMPLE* played = channel.sample;
  if (note.note >= kXmKeyOff) {
    KeyOff(channel);
  } else if (note.note != 0) {
    channel.note = static_cast<uint8_t>(note.note - 1);
    StrikeNote(channel, channel.note, kNoFinetune);
  } else if (channel.period != 0) {
    StrikeNote(channel, channel.note, kNoFinetune);  // the last note again
  }
  if (note.instrument != 0) {
    // An instrument number alone strikes the new instrument's sample at the
    // volume and panning of the one that was playing.
    const XM_SAMPLE* struck = channel.sample;
    if (note.note == 0) channel.sample = played;
    ResetVolume(channel);
    channel.sample = struck;
  }
  RestartEnvelopes(channel);
  if (note.volume >= 0x10 && note.volume <= 0x50)
    XmSetVolume(channel, note.volume - 0x10);
  else if ((note.volume >> 4) == kVolumeColumnSetPanning)
    channel.panning = static_cast<uint8_t>((note.volume & 15) * 16);
}

int QMODULE_XM::NearestNote(int period, int finetune) const {
  int best = 0, distance = -1;
  for (int n = 0; n < kXmHighestNote; n++) {
    const int d = std::abs(GetPeriod(n, finetune) - period);
    if (distance < 0 || d < distance) {
      best = n;
      distance = d;
    }
  }
  return best;
}
