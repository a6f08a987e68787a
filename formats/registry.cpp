/*
 * Searches the format table in order for the first match; the stream is not rewound between
 * entries, so each Probe must set its own byte order and position.
 */
#include "formats/registry.h"

#include "formats/it/it_format.h"
#include "formats/mod/mod_format.h"
#include "formats/s3m/s3m_format.h"
#include "formats/xm/xm_format.h"

const RegisteredFormat FormatRegistry[kFormatCount] = {
    {"IT", &ITFormat},
    {"XM", &XMFormat},
    {"S3M", &S3MFormat},
    {"MOD", &MODFormat},
};

const RegisteredFormat* IdentifyFormat(QINPUT* stream) {
  for (const RegisteredFormat& entry : FormatRegistry)
    if (entry.format->Probe(stream)) return &entry;
  return nullptr;
}
