#include "mixer/qdriver_mixer.h"

// Placeholder: being written.
int QDRIVER_MIXER::SampleLoad(QINPUT*, int, int, int, unsigned) { return -1; }

void QDRIVER_MIXER::SampleUnload(int) {}
