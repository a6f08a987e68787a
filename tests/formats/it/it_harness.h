// The IT tests' harness: the shared song harness on QMODULE_IT with the 32
// driver voices of IT playback, and a trace of one value per tick read from
// the song, channel 0, voice 0 or driver voice 0.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "formats/it/it_format.h"
#include "formats/it/it_module.h"
#include "tests/support/it_builder.h"
#include "tests/support/song_harness.h"

class ItSong : public SongHarnessOf<QMODULE_IT> {
 public:
  explicit ItSong(const std::vector<uint8_t>& bytes, bool start = true)
      : SongHarnessOf(ITFormat, bytes, start, 32) {}
  explicit ItSong(const ItSongPlan& plan, bool start = true) : ItSong(BuildIt(plan).bytes, start) {}
};

struct ItTickView {
  QMODULE_IT& song;
  const IT_CHANNEL& channel;  // channel 0
  const IT_VOICE& voice;      // voice 0, on driver voice 0
  const RecordingDriver::VoiceState& driven;  // driver voice 0
};

using ItProbe = std::function<long(const ItTickView&)>;

inline std::vector<long> Trace(ItSong& song, int ticks, const ItProbe& probe) {
  return song.Trace(ticks, [&] {
    return probe({*song, song->channels[0], song->voices[0], song.driver.voices[0]});
  });
}

inline std::vector<long> Trace(const ItSongPlan& plan, int ticks, const ItProbe& probe) {
  ItSong song(plan);
  return Trace(song, ticks, probe);
}

inline ChildResult LoadItInChild(const std::vector<uint8_t>& bytes, int ticks = 200) {
  return LoadInChild(ITFormat, bytes, ticks, 32, 60);
}

// A song of one pattern holding the given cells.
inline ItSongPlan ItSongWithCells(std::vector<ItCell> cells, int speed = 6) {
  ItSongPlan plan;
  plan.speed = speed;
  plan.patterns[0].cells = std::move(cells);
  return plan;
}

// A note (C-5 unless given) with instrument 1 on channel 0 of row 0, with a
// command.
inline ItCell NoteWith(int command, int parameter, int note = 60) {
  ItCell cell;
  cell.note = note;
  cell.instrument = 1;
  cell.command = command;
  cell.parameter = parameter;
  return cell;
}

inline ItCell CommandAt(int row, int command, int parameter) {
  ItCell cell;
  cell.row = row;
  cell.command = command;
  cell.parameter = parameter;
  return cell;
}

// The level the voice update gives for an envelope value e and fade level f
// when every other factor is at its maximum.
inline long FullLevel(long e, long f = 1024) {
  return 512L * 64 * e * f / 8421504;
}
