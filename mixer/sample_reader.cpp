#include "mixer/sample_reader.h"

// Placeholder: being written.
void SAMPLE_READER::Convert(QINPUT*, void*, uint32_t, unsigned) {}

void WriteGuardSamples(void*, uint32_t, uint32_t, uint32_t, unsigned) {}
