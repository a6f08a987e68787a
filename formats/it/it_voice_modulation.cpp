// The engine's voice modulation: fade-out of released notes, random volume
// and pan variations at a new note, and the sample's auto-vibrato.
#include <cstdlib>

#include "formats/it/it_module.h"
#include "formats/it/it_tables.h"
#include "formats/it/it_voice_modulation_rules.h"

void QMODULE_IT::RunFadeOut(IT_VOICE& voice) {
  // Key off fades at once unless the volume envelope is on without a loop:
  // then the note plays to the envelope's end first.
  const uint8_t flags = voice.volumeEnvelope.flags;
  if (!voice.keyOn && (flags & (kItEnvelopeOn | kItEnvelopeLoop)) != kItEnvelopeOn)
    voice.fading = 1;
  if (flags & kItEnvelopeEnded) voice.fading = 1;
  if (voice.fading && voice.instrument)
    voice.fadeLevel = ItFadeStep(voice.fadeLevel, voice.instrument->fadeOut);
}

int QMODULE_IT::RandomInstrumentVolume(const IT_INSTRUMENT& instrument) {
  if (instrument.randomVolumeVariation == 0) return ItRandomVolume(instrument.globalVolume, 0, 0);
  return ItRandomVolume(instrument.globalVolume, instrument.randomVolumeVariation, std::rand());
}

int QMODULE_IT::RandomPan(const IT_INSTRUMENT& instrument, int pan) {
  if (instrument.randomPanVariation == 0) return pan;
  return ItRandomPan(pan, instrument.randomPanVariation, std::rand());
}

uint32_t QMODULE_IT::ApplyAutoVibrato(IT_VOICE& voice, uint32_t frequency) {
  const IT_SAMPLE& sample = *voice.sample;
  const AUTO_VIBRATO vibrato = {sample.vibratoSpeed, sample.vibratoDepth, sample.vibratoRate,
                                sample.vibratoWaveform};
  const int random = sample.vibratoWaveform >= kItWaveforms ? std::rand() : 0;
  return ItAutoVibrato(frequency, vibrato, voice.autoVibratoPosition, voice.autoVibratoSweep,
                       random);
}
