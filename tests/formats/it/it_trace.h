// Plays a built IT song tick by tick and records one value per tick, read
// from the song, a channel, a voice or the recording driver after the tick.
#pragma once

#include <functional>
#include <vector>

#include "tests/formats/it/it_harness.h"

struct ItTickView {
  QMODULE_IT& song;
  const IT_CHANNEL& channel;  // channel 0
  const IT_VOICE& voice;      // voice 0, on driver voice 0
  const RecordingDriver::VoiceState& driven;  // driver voice 0
};

using ItProbe = std::function<long(const ItTickView&)>;

inline std::vector<long> Trace(ItSong& song, int ticks, const ItProbe& probe) {
  std::vector<long> values;
  for (int i = 0; i < ticks; i++) {
    song.Run(1);
    values.push_back(probe({*song, song->channels[0], song->voices[0], song.driver.voices[0]}));
  }
  return values;
}

inline std::vector<long> Trace(const ItSongPlan& plan, int ticks, const ItProbe& probe) {
  ItSong song(plan);
  return Trace(song, ticks, probe);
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
