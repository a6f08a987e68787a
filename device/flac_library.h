// The libFLAC functions the FLAC writer calls, found at run time so that
// only a FLAC render loads the library.
#pragma once

#include <FLAC/format.h>
#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <string>

// Each named as in libFLAC.
struct FLAC_FUNCTIONS {
  decltype(&::FLAC__format_sample_rate_is_subset) FLAC__format_sample_rate_is_subset;
  decltype(&::FLAC__stream_encoder_new) FLAC__stream_encoder_new;
  decltype(&::FLAC__stream_encoder_delete) FLAC__stream_encoder_delete;
  decltype(&::FLAC__stream_encoder_set_channels) FLAC__stream_encoder_set_channels;
  decltype(&::FLAC__stream_encoder_set_bits_per_sample) FLAC__stream_encoder_set_bits_per_sample;
  decltype(&::FLAC__stream_encoder_set_sample_rate) FLAC__stream_encoder_set_sample_rate;
  decltype(&::FLAC__stream_encoder_set_compression_level)
      FLAC__stream_encoder_set_compression_level;
  decltype(&::FLAC__stream_encoder_set_streamable_subset)
      FLAC__stream_encoder_set_streamable_subset;
  decltype(&::FLAC__stream_encoder_init_stream) FLAC__stream_encoder_init_stream;
  decltype(&::FLAC__stream_encoder_process_interleaved) FLAC__stream_encoder_process_interleaved;
  decltype(&::FLAC__stream_encoder_finish) FLAC__stream_encoder_finish;
  decltype(&::FLAC__stream_encoder_set_metadata) FLAC__stream_encoder_set_metadata;
  decltype(&::FLAC__metadata_object_new) FLAC__metadata_object_new;
  decltype(&::FLAC__metadata_object_delete) FLAC__metadata_object_delete;
  decltype(&::FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair)
      FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair;
  decltype(&::FLAC__metadata_object_vorbiscomment_append_comment)
      FLAC__metadata_object_vorbiscomment_append_comment;
};

// The library file found at build time.
extern const char kFlacLibrary[];

// Fills the whole table from the library file, or says in *failure why not.
bool LoadFlac(const char* file, FLAC_FUNCTIONS* flac, std::string* failure);
