/*
 * Fills a table of libsndfile functions from a library opened at run time; the pointers outlive
 * the local loader object.
 */
#include "device/sndfile_library.h"

#include "device/shared_library.h"

// TARVEX_SNDFILE_LIBRARY: the file name the build found (the library's SONAME).
const char kSndfileLibrary[] = TARVEX_SNDFILE_LIBRARY;

bool LoadSndfile(const char* file, SNDFILE_FUNCTIONS* sndfile, std::string* failure) {
  SHARED_LIBRARY library(file);
  // Once a step fails, later lookups store null while earlier entries stay set, so only the result
  // vouches for the table.
  library.Resolve("sf_open_virtual", &sndfile->sf_open_virtual);
  library.Resolve("sf_close", &sndfile->sf_close);
  library.Resolve("sf_strerror", &sndfile->sf_strerror);
  library.Resolve("sf_command", &sndfile->sf_command);
  library.Resolve("sf_set_string", &sndfile->sf_set_string);
  library.Resolve("sf_writef_float", &sndfile->sf_writef_float);
  *failure = library.Failure();
  return library.Loaded();
}
