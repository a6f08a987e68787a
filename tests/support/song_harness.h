// Loads a built module image through a memory stream into a RecordingDriver
// and plays it tick by tick, each tick on a fresh log, recording what the
// song and the driver voices were left with. Each format's harness
// (tests/formats/<fmt>/<fmt>_harness.h) adds what only that format has.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "input/qinput_memory.h"
#include "module/module_format.h"
#include "module/play_style.h"
#include "module/qmodule.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_driver.h"

// What one driver voice was given on one tick: its settings after the tick
// and the starts and stops it got during it.
struct VoiceTick {
  unsigned frequency = 0;
  int driverVolume = 0;  // 0..255
  int panning = 0;
  int starts = 0;
  int stops = 0;
  unsigned start = 0;  // offset of the tick's last start; 0 without one
  bool started() const { return starts > 0; }
  bool stopped() const { return stops > 0; }
};

// A channel's output period and volume after a tick, beside its voice's.
struct ChannelTick : VoiceTick {
  int period = 0;
  int volume = 0;
};

class SongHarness {
 public:
  SongHarness(const ModuleFormat& format, const std::vector<uint8_t>& bytes, bool start = true,
              int voices = 128, PlayStyle style = PlayStyle::kPlayer);
  SongHarness(const SongHarness&) = delete;
  SongHarness& operator=(const SongHarness&) = delete;

  // One tick on a fresh log.
  void Tick();
  // Runs ticks; returns the log of the last one.
  std::vector<std::string> Run(int ticks);
  // Runs ticks and keeps what probe() gives after each.
  template <class Probe>
  auto Trace(int ticks, Probe probe) {
    std::vector<std::invoke_result_t<Probe&>> values;
    for (int i = 0; i < ticks; i++) {
      Tick();
      values.push_back(probe());
    }
    return values;
  }
  // What driver voice `voice` was given on the last Tick() (and on any
  // ticks run on the song directly since).
  VoiceTick Driven(int voice) const;
  std::vector<VoiceTick> Voice(int ticks, int voice = 0) {
    return Trace(ticks, [&] { return Driven(voice); });
  }
  // "position:row" from SaveState after the first tick of each row of
  // ticksPerRow ticks, or `row()` in place of the row; "end" once finished.
  std::vector<std::string> RowTrace(int ticks, int ticksPerRow = 6,
                                    const std::function<int()>& row = {});
  // Destroys the song; the driver keeps its log and samples.
  void Unload() { song_.reset(); }

  RecordingDriver driver;

 protected:
  QMODULE& song() { return *song_; }

 private:
  std::vector<uint8_t> bytes_;
  QINPUT_MEMORY input_;
  std::unique_ptr<QMODULE> song_;
  RecordingDriver::VoiceState before_[128];
};

// The harness with the format's module type behind -> and *.
template <class Module>
class SongHarnessOf : public SongHarness {
 public:
  using SongHarness::SongHarness;
  Module* operator->() { return static_cast<Module*>(&song()); }
  Module& operator*() { return static_cast<Module&>(song()); }
};

// The ticks (counted from 0) of a run on which the voice was started.
template <class Tick>
std::vector<int> StartTicksOf(const std::vector<Tick>& run) {
  std::vector<int> ticks;
  for (size_t i = 0; i < run.size(); i++)
    if (run[i].started()) ticks.push_back(static_cast<int>(i));
  return ticks;
}
std::vector<int> PeriodsOf(const std::vector<ChannelTick>& run);
std::vector<int> VolumesOf(const std::vector<ChannelTick>& run);

// Lines of one operation for one driver voice ("StartVoice 3 ...").
std::vector<std::string> VoiceLines(const std::vector<std::string>& log,
                                    const std::string& operation, int voice);

// Loads and plays an image in a child process; load errors end the child
// with their message.
ChildResult LoadInChild(const ModuleFormat& format, const std::vector<uint8_t>& bytes,
                        int ticks = 200, int voices = 128, unsigned timeLimitSeconds = 0);
