/*
 * Recognises an S3M by its signature and builds the module from it, with Create repeating Probe's
 * test first.
 */
#include "formats/s3m/s3m_format.h"

#include <cstring>
#include <new>

#include "formats/s3m/s3m_module.h"
#include "input/fatal.h"
#include "input/qinput.h"

namespace {

int Probe(QINPUT* stream) {
  stream->SetLittleEndian(1);
  stream->Rewind();
  // Title, two single bytes and seven words come first: 28 + 2 + 14 = 44.
  stream->Seek(44, 0);
  char signature[4] = {};
  if (!stream->Read(signature, 4)) return 0;
  return std::memcmp(signature, "SCRM", 4) == 0;
}

QMODULE* Create(QDRIVER* driver, QINPUT* stream, PlayStyle style) {
  if (!Probe(stream)) Fatal("Not a S3M file");
  // The constructor rewinds the stream itself, then loads the whole song.
  QMODULE* song = new (std::nothrow) QMODULE_S3M(driver, stream, S3mPlayRules(style));
  if (!song) Fatal("Out of memory");
  return song;
}

}  // namespace

const ModuleFormat S3MFormat = {Probe, Create};
