#include "formats/it/it_format.h"

#include <cstring>
#include <new>

#include "formats/it/it_module.h"
#include "input/fatal.h"
#include "input/qinput.h"

namespace {

// Lone instruments and compressed modules are claimed too, so that the
// loader refuses them with their own messages.
int Probe(QINPUT* stream) {
  stream->SetLittleEndian(1);
  stream->Rewind();
  char tag[4];
  if (!stream->Read(tag, 4)) return 0;
  return std::memcmp(tag, "IMPM", 4) == 0 || std::memcmp(tag, "IMPI", 4) == 0 ||
         std::memcmp(tag, "ziRC", 4) == 0;
}

QMODULE* Create(QDRIVER* driver, QINPUT* stream, PlayStyle style) {
  if (!Probe(stream)) Fatal("Not an IT file");
  QMODULE* song = new (std::nothrow) QMODULE_IT(driver, stream, ItPlayRules(style));
  if (!song) Fatal("Out of memory");
  return song;
}

}  // namespace

const ModuleFormat ITFormat = {Probe, Create};
