// Envelope tables built at load time and each voice's walk through them.
#include "formats/it/it_module.h"

void IT_ENVELOPE_VOLUME::BuildTable() {}
void IT_ENVELOPE_PANNING::BuildTable() {}
void IT_ENVELOPE_PITCH::BuildTable() {}

void QMODULE_IT::StartEnvelopes(IT_VOICE&) {}

int QMODULE_IT::VolumeEnvelopeValue(IT_VOICE&) { return 64; }

int QMODULE_IT::PanningEnvelopeValue(IT_VOICE&) { return 0; }

bool QMODULE_IT::VolumeEnvelopeFinished(const IT_VOICE&) { return false; }

void QMODULE_IT::ApplyFilterEnvelope(IT_VOICE&, int, int) {}

uint32_t QMODULE_IT::ApplyPitchEnvelope(IT_VOICE&, uint32_t frequency) { return frequency; }

void QMODULE_IT::AdvanceEnvelopes(IT_VOICE&) {}
