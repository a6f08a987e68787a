// The XM tests' harness: the shared song harness on QMODULE_XM, recording a
// channel's output period and volume beside what its voice was given.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/xm/xm_format.h"
#include "formats/xm/xm_module.h"
#include "tests/support/song_harness.h"
#include "tests/support/xm_builder.h"

class XmSong : public SongHarnessOf<QMODULE_XM> {
 public:
  explicit XmSong(const std::vector<uint8_t>& bytes, bool start = true,
                  PlayStyle style = PlayStyle::kPlayer)
      : SongHarnessOf(XMFormat, bytes, start, 128, style) {}
  explicit XmSong(const XmSongPlan& plan, bool start = true, PlayStyle style = PlayStyle::kPlayer)
      : XmSong(BuildXm(plan).bytes, start, style) {}

  XM_CHANNEL& Channel(int c = 0) { return (*this)->channels[c]; }

  // The voice is the one the channel has when the run begins.
  std::vector<ChannelTick> Run(int ticks, int channel = 0) {
    const int voice = Channel(channel).voice;
    return Trace(ticks, [&] {
      return ChannelTick{Driven(voice), Channel(channel).outputPeriod,
                         Channel(channel).outputVolume};
    });
  }
  std::vector<int> Periods(int ticks, int channel = 0) { return PeriodsOf(Run(ticks, channel)); }
  std::vector<int> Volumes(int ticks, int channel = 0) { return VolumesOf(Run(ticks, channel)); }
  std::vector<int> StartTicks(int ticks, int channel = 0) {
    return StartTicksOf(Run(ticks, channel));
  }
};

// A one-pattern song whose instrument 1 maps every note to its one sample.
inline XmSongPlan XmSongWithNotes(std::vector<XmNoteCell> notes, int speed = 6) {
  XmSongPlan plan;
  plan.tempo = speed;
  plan.patterns[0].notes = std::move(notes);
  return plan;
}

constexpr int kXmC4 = XmNote(4, 0);
constexpr int kXmD4 = XmNote(4, 2);
// Period of C-4 in linear mode.
constexpr int kLinearC4 = 4608;

// Channel 0 plays `note` (C-4) with instrument 1 and the given columns.
inline XmNoteCell Note(int row, int effect = 0, int parameter = 0, int volume = 0,
                       int note = kXmC4) {
  return {.row = row,
          .note = note,
          .instrument = 1,
          .volume = volume,
          .effect = effect,
          .parameter = parameter};
}
// An effect alone on a channel.
inline XmNoteCell Effect(int row, int effect, int parameter, int channel = 0) {
  return {.row = row, .channel = channel, .effect = effect, .parameter = parameter};
}
