// Loads a built IT image through a memory stream into a RecordingDriver
// with the 32 voices of IT playback, and plays it tick by tick.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/it/it_format.h"
#include "formats/it/it_module.h"
#include "input/qinput_memory.h"
#include "tests/support/child_process.h"
#include "tests/support/it_builder.h"
#include "tests/support/recording_driver.h"

class ItSong {
 public:
  explicit ItSong(const std::vector<uint8_t>& bytes, bool start = true)
      : driver(32), bytes_(bytes), input_(bytes_.data(), bytes_.size()) {
    song_.reset(static_cast<QMODULE_IT*>(ITFormat.Create(&driver, &input_)));
    if (start) song_->Start();
    driver.ClearLog();
  }
  explicit ItSong(const ItSongPlan& plan, bool start = true) : ItSong(BuildIt(plan).bytes, start) {}

  QMODULE_IT* operator->() { return song_.get(); }
  QMODULE_IT& operator*() { return *song_; }

  // Runs ticks; returns the log of the last one.
  std::vector<std::string> Run(int ticks) {
    std::vector<std::string> last;
    for (int i = 0; i < ticks; i++) {
      driver.ClearLog();
      song_->Tick();
      last = driver.log;
    }
    return last;
  }
  // The row on each of the given number of ticks.
  std::vector<int> Rows(int ticks) {
    std::vector<int> rows;
    for (int i = 0; i < ticks; i++) {
      song_->Tick();
      rows.push_back(song_->GetRow());
    }
    return rows;
  }

  RecordingDriver driver;

 private:
  std::vector<uint8_t> bytes_;
  QINPUT_MEMORY input_;
  std::unique_ptr<QMODULE_IT> song_;
};

// Loads (and plays a few ticks of) an image in a child process; load
// errors end the child with their message.
inline ChildResult LoadItInChild(const std::vector<uint8_t>& bytes, int ticks = 200) {
  return RunInChild([&] {
    RecordingDriver driver(32);
    QINPUT_MEMORY input(bytes.data(), bytes.size());
    std::unique_ptr<QMODULE> song(ITFormat.Create(&driver, &input));
    song->Start();
    for (int i = 0; i < ticks; i++) song->Tick();
    song.reset();
    return 0;
  }, 60);
}

// A song of one pattern holding the given cells.
inline ItSongPlan ItSongWithCells(std::vector<ItCell> cells, int speed = 6) {
  ItSongPlan plan;
  plan.speed = speed;
  plan.patterns[0].cells = std::move(cells);
  return plan;
}

// Lines of one operation for one driver voice ("StartVoice 3 ...").
inline std::vector<std::string> VoiceLines(const std::vector<std::string>& log, const std::string& operation,
                                           int voice) {
  std::vector<std::string> found;
  const std::string head = operation + " " + std::to_string(voice);
  for (const std::string& line : log)
    if (line == head || line.compare(0, head.size() + 1, head + " ") == 0) found.push_back(line);
  return found;
}
