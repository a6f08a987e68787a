/*
 * Pairs a signature test with a builder as the MOD entry of the format registry. The builder
 * repeats the test and stops on a mismatch; the module's constructor then rewinds the stream and
 * reads the song.
 */
#include "formats/mod/mod_format.h"

#include <new>

#include "formats/mod/mod_module.h"
#include "formats/mod/mod_tables.h"
#include "input/fatal.h"
#include "input/qinput.h"

namespace {

// Only 31-sample files carry a signature at 1080; 15-sample files are not
// recognised.
int Probe(QINPUT* stream) {
  stream->SetLittleEndian(0);
  stream->Rewind();
  stream->Seek(1080, 0);
  char signature[4] = {};
  if (!stream->Read(signature, 4)) return 0;
  return ModSignatureChannels(signature) != 0;
}

QMODULE* Create(QDRIVER* driver, QINPUT* stream, PlayStyle style) {
  if (!Probe(stream)) Fatal("Not a MOD file");
  // The nothrow form yields null when the object cannot be allocated, which the check below needs.
  QMODULE_MOD* module = new (std::nothrow) QMODULE_MOD(driver, stream, ModPlayRules(style));
  if (!module) Fatal("Out of memory");
  return module;
}

}  // namespace

const ModuleFormat MODFormat = {Probe, Create};
