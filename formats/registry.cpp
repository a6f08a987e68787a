/*
 * Ties each format to its gain and text encoding, and picks one by running the probes in table
 * order on one shared stream, whose position and byte order a probe may change.
 */
#include "formats/registry.h"

#include "formats/it/it_format.h"
#include "formats/mod/mod_format.h"
#include "formats/s3m/s3m_format.h"
#include "formats/xm/xm_format.h"

const RegisteredFormat FormatRegistry[kFormatCount] = {
    // IT songs play at twice the gain of the others.
    {"IT", &ITFormat, 200, TextEncoding::kCp437},
    {"XM", &XMFormat, 100, TextEncoding::kLatin1},
    {"S3M", &S3MFormat, 100, TextEncoding::kCp437},
    {"MOD", &MODFormat, 100, TextEncoding::kCp437},
};

const RegisteredFormat* IdentifyFormat(QINPUT* stream, std::span<const RegisteredFormat> formats) {
  for (const RegisteredFormat& entry : formats)
    if (entry.format->Probe(stream)) return &entry;
  return nullptr;
}
