#include "formats/xm/xm_format.h"

#include "input/fatal.h"

// XM songs are not playable yet: the entry recognises nothing, so such
// files fall through to the later formats of the registry.
namespace {

int Probe(QINPUT*) { return 0; }

QMODULE* Create(QDRIVER*, QINPUT*) { Fatal("Not a XM file"); }

}  // namespace

const ModuleFormat XMFormat = {Probe, Create};
