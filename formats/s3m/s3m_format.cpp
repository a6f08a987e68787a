#include "formats/s3m/s3m_format.h"

#include "input/fatal.h"

// Placeholder until the S3M loader lands: recognises nothing.
namespace {

int Probe(QINPUT*) { return 0; }

QMODULE* Create(QDRIVER*, QINPUT*) { Fatal("Not a S3M file"); }

}  // namespace

const ModuleFormat S3MFormat = {Probe, Create};
