// Opening a module file named on the command line.
#pragma once

#include <cstdint>
#include <cstdio>

// The file opened with mode "rb", or null after "Can't open '%s'" and a
// line with the system's reason on `report` (the message stream when null;
// a directory, or a file too large for the loaders' offsets, is refused
// with its own words). The loaders seek, so a pipe, FIFO or device, and
// standard input ("-"), is read into memory first, up to kPipedModuleLimit
// bytes, and the copy is returned in its place.
std::FILE* OpenModuleFile(const char* name, std::FILE* report = nullptr);

// Modules are addressed with 32-bit signed offsets; no real one comes near.
constexpr uint64_t kModuleFileLimit = 0x7FFFFFFF;
// Held in memory, unlike a file; larger than any module of these formats.
constexpr uint64_t kPipedModuleLimit = uint64_t{64} << 20;

// Reads `in` to its end into a seekable stream in memory, positioned at its
// start; null when it holds more than `limit` bytes or the copy fails
// (*tooLarge then tells which).
std::FILE* SeekableCopy(std::FILE* in, uint64_t limit, bool* tooLarge);
