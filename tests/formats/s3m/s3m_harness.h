// Loads a built S3M image through a memory stream into a RecordingDriver
// and plays it tick by tick, recording what one voice was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/s3m/s3m_format.h"
#include "formats/s3m/s3m_module.h"
#include "input/qinput_memory.h"
#include "tests/support/recording_driver.h"
#include "tests/support/s3m_builder.h"

// One tick of one voice: the engine's output period and volume (0..64) and
// whether the voice was started or stopped.
struct VoiceTick {
  int period = 0;
  int volume = 0;
  bool started = false;
  unsigned start = 0;
  bool stopped = false;
};

class S3mSong {
 public:
  explicit S3mSong(const std::vector<uint8_t>& bytes, bool start = true)
      : bytes_(bytes), input_(bytes_.data(), bytes_.size()) {
    song_.reset(static_cast<QMODULE_S3M*>(S3MFormat.Create(&driver, &input_)));
    if (start) song_->Start();
    driver.ClearLog();
  }
  explicit S3mSong(const S3mSongPlan& plan, bool start = true)
      : S3mSong(BuildS3m(plan).bytes, start) {}

  QMODULE_S3M* operator->() { return song_.get(); }
  QMODULE_S3M& operator*() { return *song_; }

  // Runs ticks and checks that the driver got frequency 14317056 / period
  // and volume (v x global x 255) >> 12 on every one.
  std::vector<VoiceTick> Run(int ticks, int voice = 0) {
    std::vector<VoiceTick> seen;
    for (int i = 0; i < ticks; i++) {
      driver.ClearLog();
      song_->Tick();
      const S3M_CHANNEL& channel = song_->channels[voice];
      VoiceTick tick;
      tick.period = channel.outputPeriod;
      tick.volume = channel.outputVolume;
      const std::string v = " " + std::to_string(voice) + " ";
      for (const std::string& line : driver.Lines("StartVoice")) {
        if (line.compare(10, v.size(), v) != 0) continue;
        tick.started = true;
        std::sscanf(line.c_str(), "StartVoice %*d %*d %u", &tick.start);
      }
      for (const std::string& line : driver.Lines("StopVoice"))
        if (line == "StopVoice" + v.substr(0, v.size() - 1)) tick.stopped = true;
      if (tick.period != 0) {
        EXPECT_EQ(driver.voices[voice].frequency, 14317056u / tick.period) << "tick " << i;
      }
      EXPECT_EQ(driver.voices[voice].volume, (tick.volume * song_->globalVolume * 255) >> 12)
          << "tick " << i;
      seen.push_back(tick);
    }
    return seen;
  }

  std::vector<int> Periods(int ticks, int voice = 0) {
    std::vector<int> periods;
    for (const VoiceTick& t : Run(ticks, voice)) periods.push_back(t.period);
    return periods;
  }
  std::vector<int> Volumes(int ticks, int voice = 0) {
    std::vector<int> volumes;
    for (const VoiceTick& t : Run(ticks, voice)) volumes.push_back(t.volume);
    return volumes;
  }
  // Ticks (counted from 0) on which the voice was started.
  std::vector<int> StartTicks(int ticks, int voice = 0) {
    std::vector<int> starts;
    const std::vector<VoiceTick> run = Run(ticks, voice);
    for (int i = 0; i < ticks; i++)
      if (run[i].started) starts.push_back(i);
    return starts;
  }

  RecordingDriver driver;

 private:
  std::vector<uint8_t> bytes_;
  QINPUT_MEMORY input_;
  std::unique_ptr<QMODULE_S3M> song_;
};

// A song of one pattern holding the given cells, at the given speed.
inline S3mSongPlan SongWithCells(std::vector<S3mCell> cells, int speed = 4) {
  S3mSongPlan plan;
  plan.speed = speed;
  plan.patterns[0].cells = std::move(cells);
  return plan;
}

constexpr int kC4 = S3mNote(4, 0);
constexpr int kD4 = S3mNote(4, 2);
constexpr int kE4 = S3mNote(4, 4);
