/*
 * Fills a table of libFLAC function pointers by looking up each name in a library file opened at
 * run time. Every lookup gets the address of the matching table field, whose type comes from
 * libFLAC's own headers. Nothing is checked between the lookups; the outcome is read once, after
 * the last of them.
 */
#include "device/flac_library.h"

#include "device/shared_library.h"

// TARVEX_FLAC_LIBRARY: the file name the build found (the library's SONAME).
const char kFlacLibrary[] = TARVEX_FLAC_LIBRARY;

bool LoadFlac(const char* file, FLAC_FUNCTIONS* flac, std::string* failure) {
  SHARED_LIBRARY library(file);
  // The name is plain text the compiler cannot check against the field, so the two must be kept in
  // step by hand. A function added to FLAC_FUNCTIONS also needs its own line here, or its pointer
  // is never filled.
  library.Resolve("FLAC__format_sample_rate_is_subset", &flac->FLAC__format_sample_rate_is_subset);
  library.Resolve("FLAC__stream_encoder_new", &flac->FLAC__stream_encoder_new);
  library.Resolve("FLAC__stream_encoder_delete", &flac->FLAC__stream_encoder_delete);
  library.Resolve("FLAC__stream_encoder_set_channels", &flac->FLAC__stream_encoder_set_channels);
  library.Resolve("FLAC__stream_encoder_set_bits_per_sample",
                  &flac->FLAC__stream_encoder_set_bits_per_sample);
  library.Resolve("FLAC__stream_encoder_set_sample_rate",
                  &flac->FLAC__stream_encoder_set_sample_rate);
  library.Resolve("FLAC__stream_encoder_set_compression_level",
                  &flac->FLAC__stream_encoder_set_compression_level);
  library.Resolve("FLAC__stream_encoder_set_streamable_subset",
                  &flac->FLAC__stream_encoder_set_streamable_subset);
  library.Resolve("FLAC__stream_encoder_init_stream", &flac->FLAC__stream_encoder_init_stream);
  library.Resolve("FLAC__stream_encoder_process_interleaved",
                  &flac->FLAC__stream_encoder_process_interleaved);
  library.Resolve("FLAC__stream_encoder_finish", &flac->FLAC__stream_encoder_finish);
  library.Resolve("FLAC__stream_encoder_set_metadata", &flac->FLAC__stream_encoder_set_metadata);
  library.Resolve("FLAC__metadata_object_new", &flac->FLAC__metadata_object_new);
  library.Resolve("FLAC__metadata_object_delete", &flac->FLAC__metadata_object_delete);
  library.Resolve("FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair",
                  &flac->FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair);
  library.Resolve("FLAC__metadata_object_vorbiscomment_append_comment",
                  &flac->FLAC__metadata_object_vorbiscomment_append_comment);
  *failure = library.Failure();
  // By now *failure has been overwritten, on success too.
  return library.Loaded();
}
