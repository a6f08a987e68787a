// Loads a built XM image through a memory stream into a RecordingDriver and
// plays it tick by tick, recording what one channel's voice was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/xm/xm_format.h"
#include "formats/xm/xm_module.h"
#include "input/qinput_memory.h"
#include "tests/support/recording_driver.h"
#include "tests/support/xm_builder.h"

// One tick of one channel: the engine's output period and volume, what the
// driver was given, and whether the voice was started or stopped.
struct XmVoiceTick {
  int period = 0;
  int volume = 0;
  int driverVolume = 0;
  int panning = 0;
  unsigned frequency = 0;
  bool started = false;
  unsigned start = 0;
  bool stopped = false;
};

class XmSong {
 public:
  explicit XmSong(const std::vector<uint8_t>& bytes, bool start = true)
      : bytes_(bytes), input_(bytes_.data(), bytes_.size()) {
    song_.reset(static_cast<QMODULE_XM*>(XMFormat.Create(&driver, &input_)));
    if (start) song_->Start();
    driver.ClearLog();
  }
  explicit XmSong(const XmSongPlan& plan, bool start = true) : XmSong(BuildXm(plan).bytes, start) {}

  QMODULE_XM* operator->() { return song_.get(); }
  QMODULE_XM& operator*() { return *song_; }
  XM_CHANNEL& Channel(int c = 0) { return song_->channels[c]; }

  std::vector<XmVoiceTick> Run(int ticks, int channel = 0) {
    std::vector<XmVoiceTick> seen;
    const int voice = song_->channels[channel].voice;
    const std::string v = " " + std::to_string(voice);
    for (int i = 0; i < ticks; i++) {
      driver.ClearLog();
      song_->Tick();
      const XM_CHANNEL& c = song_->channels[channel];
      XmVoiceTick tick;
      tick.period = c.outputPeriod;
      tick.volume = c.outputVolume;
      tick.driverVolume = driver.voices[voice].volume;
      tick.panning = driver.voices[voice].panning;
      tick.frequency = driver.voices[voice].frequency;
      for (const std::string& line : driver.Lines("StartVoice")) {
        if (line.compare(10, v.size() + 1, v + " ") != 0) continue;
        tick.started = true;
        std::sscanf(line.c_str(), "StartVoice %*d %*d %u", &tick.start);
      }
      for (const std::string& line : driver.Lines("StopVoice"))
        if (line == "StopVoice" + v) tick.stopped = true;
      seen.push_back(tick);
    }
    return seen;
  }

  template <class Field>
  std::vector<int> Collect(int ticks, Field field, int channel = 0) {
    std::vector<int> values;
    for (const XmVoiceTick& t : Run(ticks, channel)) values.push_back(static_cast<int>(field(t)));
    return values;
  }
  std::vector<int> Periods(int ticks, int channel = 0) {
    return Collect(
        ticks, [](const XmVoiceTick& t) { return t.period; }, channel);
  }
  std::vector<int> Volumes(int ticks, int channel = 0) {
    return Collect(
        ticks, [](const XmVoiceTick& t) { return t.volume; }, channel);
  }
  std::vector<int> StartTicks(int ticks, int channel = 0) {
    std::vector<int> starts;
    const std::vector<XmVoiceTick> run = Run(ticks, channel);
    for (int i = 0; i < ticks; i++)
      if (run[i].started) starts.push_back(i);
    return starts;
  }

  RecordingDriver driver;

 private:
  std::vector<uint8_t> bytes_;
  QINPUT_MEMORY input_;
  std::unique_ptr<QMODULE_XM> song_;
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
