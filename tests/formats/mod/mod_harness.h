// The MOD tests' harness: the shared song harness on QMODULE_MOD, with the
// StartVoice lines of each traced tick and a row trace that can read the
// row from a marker channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/mod/mod_format.h"
#include "formats/mod/mod_module.h"
#include "tests/support/mod_builder.h"
#include "tests/support/song_harness.h"

// A looped 64-byte sample at full volume.
inline ModSampleHeader LoopedSample(int volume = 64) {
  ModSampleHeader header;
  header.lengthWords = 32;
  header.volume = volume;
  header.loopStartWords = 0;
  header.loopLengthWords = 32;
  return header;
}

struct ModTick : VoiceTick {
  std::vector<std::string> startLines;  // the tick's StartVoice lines for the voice
};

class ModSong : public SongHarnessOf<QMODULE_MOD> {
 public:
  explicit ModSong(const std::vector<uint8_t>& bytes, bool start = true)
      : SongHarnessOf(MODFormat, bytes, start) {}

  std::vector<ModTick> Voice(int ticks, int voice = 0) {
    return Trace(ticks, [&] {
      return ModTick{Driven(voice), VoiceLines(driver.log, "StartVoice", voice)};
    });
  }
  // An E6x moves the row on that tick already; songs that set their rows'
  // number as a Cxx volume on `markerChannel` report that instead.
  std::vector<std::string> RowTrace(int ticks, int ticksPerRow = 6, int markerChannel = -1) {
    if (markerChannel < 0) return SongHarness::RowTrace(ticks, ticksPerRow);
    return SongHarness::RowTrace(ticks, ticksPerRow,
                                 [&] { return int{(*this)->channels[markerChannel].baseVolume}; });
  }
};
