// The volume column's effects: volume and pitch slides, portamento, vibrato.
#include "formats/it/it_module.h"

void QMODULE_IT::VolumeColumnEffect(IT_CHANNEL&) {}
