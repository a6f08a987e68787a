// Shared pieces of the MOD tests: loading built bytes into a song on the
// recording driver, a per-tick trace of one voice, and a forked load.
#pragma once

#include "tests/support/child_process.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/mod/mod_module.h"
#include "tests/support/mod_builder.h"
#include "tests/support/recording_driver.h"

// A looped 64-byte sample at full volume.
ModSampleHeader LoopedSample(int volume = 64);

std::unique_ptr<QMODULE_MOD> LoadMod(RecordingDriver& driver, const std::vector<uint8_t>& bytes);

struct TickRecord {
  unsigned frequency;
  int volume;  // driver volume 0..255
  int pan;
  std::vector<std::string> starts;  // StartVoice lines of this tick for the voice
};

// Runs `ticks` ticks and records voice `voice` after each.
std::vector<TickRecord> Trace(QMODULE_MOD& song, RecordingDriver& driver, int ticks, int voice = 0);

// Position and row after the first tick of each row, as "position:row",
// for `ticks` ticks. An E6x moves the row on that tick already; songs that
// set their rows' number as a Cxx volume on `markerChannel` report that.
std::vector<std::string> RowTrace(QMODULE_MOD& song, int ticks, int ticksPerRow = 6,
                                  int markerChannel = -1);

// Loads the bytes in a child process (load errors end the process).
ChildResult LoadInChild(const std::vector<uint8_t>& bytes);
