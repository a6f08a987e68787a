// Envelope tables built at load time and each voice's walk through them.
#include "formats/it/it_envelope_table.h"
#include "formats/it/it_module.h"
#include "formats/it/it_slides.h"
#include "formats/it/it_voice_modulation.h"
#include "mixer/qdriver.h"

// Scale 8 turns a pitch node of -32..32 into -256..256, so a node value of 5 is stored as 40;
// volume and panning nodes keep their own units.
void IT_ENVELOPE_VOLUME::BuildTable() { ItBuildEnvelopeTable(*this, table, 1, 64, false); }
void IT_ENVELOPE_PANNING::BuildTable() { ItBuildEnvelopeTable(*this, table, 1, 32, true); }
void IT_ENVELOPE_PITCH::BuildTable() { ItBuildEnvelopeTable(*this, table, 8, 256, true); }

// Needs a voice with an instrument, as the pointer is used without a test.
void QMODULE_IT::StartEnvelopes(IT_VOICE& voice) {
  const IT_INSTRUMENT& instrument = *voice.instrument;
  ItStartEnvelope(voice.volumeEnvelope, instrument.volumeEnvelope);
  ItStartEnvelope(voice.panningEnvelope, instrument.panningEnvelope);
  ItStartEnvelope(voice.pitchEnvelope, instrument.pitchEnvelope);
}

// A voice without an instrument has envelope states left from some earlier
// note; they count as off.
int QMODULE_IT::VolumeEnvelopeValue(IT_VOICE& voice) {
  // 64 is the top of the volume range and also what a switched-off envelope gives, so it takes
  // nothing away.
  if (!voice.instrument) return 64;
  return ItEnvelopeValue(voice.volumeEnvelope, voice.instrument->volumeEnvelope.table, 64);
}

int QMODULE_IT::PanningEnvelopeValue(IT_VOICE& voice) {
  if (!voice.instrument) return 0;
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

uint32_t QMODULE_IT::ApplyPitchEnvelope(IT_VOICE& voice, uint32_t frequency) {
  if (!voice.instrument || (voice.pitchEnvelope.flags & kItEnvelopeFilter)) return frequency;
  return ShiftFrequency(frequency,
                        ItEnvelopeValue(voice.pitchEnvelope, voice.instrument->pitchEnvelope.table, 0));
}

// An envelope that is off keeps its position, so one switched on again goes on from where it
// stopped.
void QMODULE_IT::AdvanceEnvelopes(IT_VOICE& voice) {
  const bool keyOn = voice.keyOn != 0;
  ItAdvanceEnvelope(voice.volumeEnvelope, keyOn);
  ItAdvanceEnvelope(voice.panningEnvelope, keyOn);
  ItAdvanceEnvelope(voice.pitchEnvelope, keyOn);
}
