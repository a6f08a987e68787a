#include "formats/mod/mod_format.h"

#include "input/fatal.h"

// Placeholder until the MOD loader lands: recognises nothing.
namespace {

int Probe(QINPUT*) { return 0; }

QMODULE* Create(QDRIVER*, QINPUT*) { Fatal("Not a MOD file"); }

}  // namespace

const ModuleFormat MODFormat = {Probe, Create};
