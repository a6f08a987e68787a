// Fade-out of released notes, random volume and pan variations, auto-vibrato.
#include "formats/it/it_module.h"

void QMODULE_IT::RunFadeOut(IT_VOICE&) {}

int QMODULE_IT::RandomInstrumentVolume(const IT_INSTRUMENT& instrument) {
  return instrument.globalVolume;
}

int QMODULE_IT::RandomPan(const IT_INSTRUMENT&, int pan) { return pan; }

uint32_t QMODULE_IT::ApplyAutoVibrato(IT_VOICE&, uint32_t frequency) { return frequency; }
