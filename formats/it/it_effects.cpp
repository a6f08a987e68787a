// The commands A..Z of a cell on every tick, and the S7x voice actions.
#include "formats/it/it_module.h"

void QMODULE_IT::CommandEffect(IT_CHANNEL&) {}

void QMODULE_IT::VoiceAction(IT_CHANNEL&) {}
