/*
 * Runs a song against the recording driver and reports what individual ticks did. Tick copies the
 * voice states and empties the log before the song advances, so Driven can compare each voice with
 * its state one tick earlier. The remaining helpers pick values out of recorded runs and logs, or
 * load a song through RunInChild.
 */
#include "tests/support/song_harness.h"

#include <algorithm>
#include <iterator>

SongHarness::SongHarness(const ModuleFormat& format, const std::vector<uint8_t>& bytes, bool start,
                         int voices, PlayStyle style)
    : driver(voices), bytes_(bytes), input_(bytes_.data(), bytes_.size()) {
  // The input reads from the bytes_ member, which must therefore stay unchanged while the song may
  // still read.
  song_.reset(format.Create(&driver, &input_, style));
  if (start) song_->Start();
  driver.ClearLog();
}

void SongHarness::Tick() {
  std::copy(std::begin(driver.voices), std::end(driver.voices), before_);
  driver.ClearLog();
  song_->Tick();
}

std::vector<std::string> SongHarness::Run(int ticks) {
  for (int i = 0; i < ticks; i++) Tick();
  // Tick empties the log each time, so after several ticks only the last one's lines are returned.
  return driver.log;
}

VoiceTick SongHarness::Driven(int voice) const {
  if (voice < 0 || voice >= static_cast<int>(std::size(before_))) return {};
  const RecordingDriver::VoiceState& now = driver.voices[voice];
  const RecordingDriver::VoiceState& was = before_[voice];
  VoiceTick tick;
  tick.frequency = now.frequency;
  tick.driverVolume = now.volume;
  tick.panning = now.panning;
  tick.starts = now.starts - was.starts;
  tick.stops = now.stops - was.stops;
  // Without a start in this tick, the driver still holds the offset of an earlier one, which would
  // mislead.
  if (tick.started()) tick.start = now.start;
  return tick;
}

std::vector<std::string> SongHarness::RowTrace(int ticks, int ticksPerRow,
                                               const std::function<int()>& row) {
  std::vector<std::string> rows;
  for (int i = 0; i < ticks; i++) {
    Tick();
    // Samples the first tick of each row: 12 ticks at 6 per row look at ticks 0 and 6. ticksPerRow
    // must not be 0.
    if (i % ticksPerRow) continue;
    if (song_->IsFinished()) {
      rows.push_back("end");
      break;
    }
    PlaybackState state{};  // IT writes only the position's low byte
    song_->SaveState(&state);
    rows.push_back(std::to_string(state.position) + ":" + std::to_string(row ? row() : state.row));
  }
  return rows;
}

std::vector<int> PeriodsOf(const std::vector<ChannelTick>& run) {
  std::vector<int> periods;
  for (const ChannelTick& t : run) periods.push_back(t.period);
  return periods;
}

std::vector<int> VolumesOf(const std::vector<ChannelTick>& run) {
  std::vector<int> volumes;
  for (const ChannelTick& t : run) volumes.push_back(t.volume);
  return volumes;
}

std::vector<std::string> VoiceLines(const std::vector<std::string>& log,
                                    const std::string& operation, int voice) {
  std::vector<std::string> found;
  // The voice number must end at a space or the line's end, so voice 1 does not match "StopVoice
  // 12".
  const std::string head = operation + " " + std::to_string(voice);
  for (const std::string& line : log)
    if (line == head || line.compare(0, head.size() + 1, head + " ") == 0) found.push_back(line);
  return found;
}

ChildResult LoadInChild(const ModuleFormat& format, const std::vector<uint8_t>& bytes, int ticks,
                        int voices, unsigned timeLimitSeconds) {
  return RunInChild(
      [&] {
        // Load errors end the process, so the harness must be built inside the callback, not
        // before it.
        SongHarness song(format, bytes, true, voices);
        song.Run(ticks);
        song.Unload();
        return 0;
      },
      timeLimitSeconds);
}
