// The engine's envelope steps on a voice: starting and advancing its three
// envelopes, their values for volume and pan, and the pitch envelope applied
// to the frequency or, as a filter envelope, to the filter.
#include "formats/it/it_envelope_rules.h"
#include "formats/it/it_module.h"
#include "formats/it/it_slides.h"
#include "mixer/qdriver.h"

void QMODULE_IT::StartEnvelopes(IT_VOICE& voice) {
  const IT_INSTRUMENT& instrument = *voice.instrument;
  ItStartEnvelope(voice.volumeEnvelope, instrument.volumeEnvelope);
  voice.heldEnvelopes = 0;
  ItStartEnvelope(voice.panningEnvelope, instrument.panningEnvelope);
  ItStartEnvelope(voice.pitchEnvelope, instrument.pitchEnvelope);
}

// A voice without an instrument has envelope states left from some earlier
// note; they count as off.
int QMODULE_IT::VolumeEnvelopeValue(IT_VOICE& voice) {
  if (!voice.instrument) return 64;
  if (voice.heldEnvelopes & 1) return voice.heldVolumeEnvelope;
  return ItEnvelopeValue(voice.volumeEnvelope, voice.instrument->volumeEnvelope.table, 64);
}

int QMODULE_IT::PanningEnvelopeValue(IT_VOICE& voice) {
  if (!voice.instrument) return 0;
  if (voice.heldEnvelopes & 2) return voice.heldPanningEnvelope;
  return ItEnvelopeValue(voice.panningEnvelope, voice.instrument->panningEnvelope.table, 0);
}

// An envelope that ended on a value above 0 does not count, and neither does one that has been
// switched off since it ended.
bool QMODULE_IT::VolumeEnvelopeFinished(const IT_VOICE& voice) {
  const uint8_t flags = voice.volumeEnvelope.flags;
  return (flags & kItEnvelopeOn) && (flags & kItEnvelopeEnded) && voice.volumeEnvelopeValue == 0;
}

// The filter flag decides which use the pitch envelope has: with it set this method acts and
// ApplyPitchEnvelope returns the frequency unchanged.
void QMODULE_IT::ApplyFilterEnvelope(IT_VOICE& voice, int cutoff, int resonance) {
  if (!voice.instrument || !(voice.pitchEnvelope.flags & kItEnvelopeFilter)) return;
  // Passed on separately because a value of 0 can mean either off or a table entry of 0.
  const bool on = (voice.pitchEnvelope.flags & kItEnvelopeOn) != 0;
  const int value = ItEnvelopeValue(voice.pitchEnvelope, voice.instrument->pitchEnvelope.table, 0);
  driver_->SetVoiceFilter(voice.driverVoice, ItFilterEnvelopeCutoff(cutoff, value, on), resonance);
}

int QMODULE_IT::PitchEnvelopeValue(IT_VOICE& voice) {
  if (!voice.instrument) return 0;
  if (voice.heldEnvelopes & 4) return voice.heldPitchEnvelope;
  return ItEnvelopeValue(voice.pitchEnvelope, voice.instrument->pitchEnvelope.table, 0);
}

uint32_t QMODULE_IT::ApplyPitchEnvelope(IT_VOICE& voice, uint32_t frequency) {
  if (!voice.instrument || (voice.pitchEnvelope.flags & kItEnvelopeFilter)) return frequency;
  const int value = PitchEnvelopeValue(voice);
  voice.pitchEnvelopeValue = static_cast<int16_t>(value);
  return ShiftFrequency(frequency, value);
}

// An envelope that is off keeps its position, so one switched on again goes on from where it
// stopped.
void QMODULE_IT::AdvanceEnvelopes(IT_VOICE& voice) {
  const bool keyOn = voice.keyOn != 0;
  ItAdvanceEnvelope(voice.volumeEnvelope, keyOn);
  ItAdvanceEnvelope(voice.panningEnvelope, keyOn);
  ItAdvanceEnvelope(voice.pitchEnvelope, keyOn);
}

// Envelopes with the carry flag go on from the old note's position.
void QMODULE_IT::CarryEnvelopes(IT_VOICE& voice, const IT_VOICE& from) {
  auto carry = [](IT_ENVSTATE& state, const IT_ENVSTATE& old, const IT_ENVELOPE& envelope) {
    if (!(envelope.flags & kItEnvelopeCarry) || !(old.flags & kItEnvelopeOn)) return;
    state.position = old.position > state.lastTick ? state.lastTick : old.position;
    state.flags =
        static_cast<uint8_t>((state.flags & ~kItEnvelopeEnded) | (old.flags & kItEnvelopeEnded));
  };
  const IT_INSTRUMENT& instrument = *voice.instrument;
  carry(voice.volumeEnvelope, from.volumeEnvelope, instrument.volumeEnvelope);
  carry(voice.panningEnvelope, from.panningEnvelope, instrument.panningEnvelope);
  carry(voice.pitchEnvelope, from.pitchEnvelope, instrument.pitchEnvelope);
}
