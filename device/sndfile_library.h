// The libsndfile functions the Ogg Vorbis, Opus and MP3 writer calls, found
// at run time so that only such a render loads the library (and the codec
// libraries it brings).
#pragma once

#include <sndfile.h>

#include <string>

// Each named as in libsndfile.
struct SNDFILE_FUNCTIONS {
  decltype(&::sf_open_virtual) sf_open_virtual;
  decltype(&::sf_close) sf_close;
  decltype(&::sf_strerror) sf_strerror;
  decltype(&::sf_command) sf_command;
  decltype(&::sf_set_string) sf_set_string;
  decltype(&::sf_writef_float) sf_writef_float;
};

// The library file found at build time.
extern const char kSndfileLibrary[];

// Fills the whole table from the library file, or says in *failure why not.
bool LoadSndfile(const char* file, SNDFILE_FUNCTIONS* sndfile, std::string* failure);
