#include "formats/it/it_format.h"

#include "input/fatal.h"

// IT songs are not playable yet: the entry recognises nothing, so such
// files fall through to the later formats of the registry.
namespace {

int Probe(QINPUT*) { return 0; }

QMODULE* Create(QDRIVER*, QINPUT*) { Fatal("Not a IT file"); }

}  // namespace

const ModuleFormat ITFormat = {Probe, Create};
