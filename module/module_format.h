// ModuleFormat: how the front end asks a format whether it recognises a
// stream and has it load the song. Create never returns null: every load
// error ends the process with the format's message. The style picks the
// format's rules for the song (module/play_style.h).
#pragma once

#include "module/play_style.h"

class QDRIVER;
class QINPUT;
class QMODULE;

struct ModuleFormat {
  int (*Probe)(QINPUT* stream);
  QMODULE* (*Create)(QDRIVER* driver, QINPUT* stream, PlayStyle style);
};
