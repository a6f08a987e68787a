#include "formats/registry.h"

#include "formats/it/it_format.h"
#include "formats/mod/mod_format.h"
#include "formats/s3m/s3m_format.h"
#include "formats/xm/xm_format.h"

const RegisteredFormat FormatRegistry[kFormatCount] = {
    // IT songs play at twice the gain of the others.
    {"IT", &ITFormat, 200},
    {"XM", &XMFormat, 100},
    {"S3M", &S3MFormat, 100},
    {"MOD", &MODFormat, 100},
};

const RegisteredFormat* IdentifyFormat(QINPUT* stream, std::span<const RegisteredFormat> formats) {
  for (const RegisteredFormat& entry : formats)
    if (entry.format->Probe(stream)) return &entry;
  return nullptr;
}
