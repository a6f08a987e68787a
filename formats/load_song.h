// Loading a song into a driver, the one way the player, the tests, the
// fuzzers and the benchmarks do it: the first format whose Probe takes the
// stream creates the song, and the driver gets the song's voice count, the
// format's amplification and a tick hook that runs the song.
#pragma once

#include <memory>
#include <span>

#include "formats/registry.h"
#include "module/qmodule.h"

struct LoadedSong {
  std::unique_ptr<QMODULE> song;  // null when no format took the stream
  const RegisteredFormat* format = nullptr;
};

// The driver must be initialised: the loader hands it the samples. Load
// errors end the process with the format's message; a stream that no
// format recognises leaves the driver as it was.
LoadedSong LoadSongInto(QDRIVER& driver, QINPUT& stream, PlayStyle style = PlayStyle::kPlayer,
                        std::span<const RegisteredFormat> formats = FormatRegistry);
