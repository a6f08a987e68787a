/*
 * Ties each format under robustness test to the generators of its songs and bombs, the errors its
 * load may end with and its decode ratio.
 */
#include "tests/robustness/format_table.h"

const std::vector<RobustnessFormat>& RobustnessFormats() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference and iterate over it.
  static const std::vector<RobustnessFormat> formats = {
      // Compressed 16-bit data can code a frame in one bit: 16 bytes a byte.
      {"IT", ItSongs, ItBombs,
       {"Not an IT file", "Out of memory", "Old impulse formats are not supported",
        "Can't load compressed modules", "Nothing to play, no orders", "Header too short",
        "Not an instrument", "Not a sample", "Invalid pattern"},
       16},
      {"S3M", S3mSongs, S3mBombs,
       {"Not a S3M file", "Out of memory", "Header too short", "Too many song positions",
        "Zero sample paraptr", "sample body corrupted", "Illegal pattern"},
       1},
      {"MOD", ModSongs, ModBombs,
       {"Not a MOD file", "Out of memory", "Header too short", "Unknown type of module",
        "EOF while reading pattern data", "sample body corrupted"},
       1},
  };
  return formats;
}
