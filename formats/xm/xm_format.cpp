/*
 * Recognises an XM stream by its opening signature and builds the song object for it, both offered
 * through one ModuleFormat entry.
 */
#include "formats/xm/xm_format.h"

#include <cstring>
#include <new>

#include "formats/xm/xm_module.h"
#include "input/fatal.h"
#include "input/qinput.h"

namespace {

constexpr char kSignature[] = "Extended Module: ";
constexpr int kSignatureLength = 17;

int Probe(QINPUT* stream) {
  stream->SetLittleEndian(1);
  stream->Rewind();
  char signature[kSignatureLength];
  if (!stream->Read(signature, kSignatureLength)) return 0;
  return std::memcmp(signature, kSignature, kSignatureLength) == 0;
}

QMODULE* Create(QDRIVER* driver, QINPUT* stream, PlayStyle style) {
  // Probing again also rewinds the stream, so the constructor gets it just past the signature.
  if (!Probe(stream)) Fatal("Not a XM file");
  QMODULE* song = new (std::nothrow) QMODULE_XM(driver, stream, XmPlayRules(style));
  if (!song) Fatal("Out of memory");
  return song;
}

}  // namespace

const ModuleFormat XMFormat = {Probe, Create};
