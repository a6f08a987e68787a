/*
 * Loads and plays modules for the tests and records what happens. LoadMod hands over an owned
 * song, which Trace and RowTrace then tick, so both move the playback on for whatever the test
 * does next. LoadInChild does the same work in a child process, where a failed load can exit
 * without ending the test run.
 */
#include "tests/formats/mod/mod_test_util.h"


#include <cstdio>

#include "formats/mod/mod_format.h"
#include "input/fatal.h"
#include "input/qinput_memory.h"

ModSampleHeader LoopedSample(int volume) {
  ModSampleHeader header;
  header.lengthWords = 32;
  header.volume = volume;
  header.loopStartWords = 0;
  header.loopLengthWords = 32;
  return header;
}

std::unique_ptr<QMODULE_MOD> LoadMod(RecordingDriver& driver, const std::vector<uint8_t>& bytes) {
  QINPUT_MEMORY stream(bytes.data(), bytes.size());
  auto song = std::unique_ptr<QMODULE_MOD>(static_cast<QMODULE_MOD*>(MODFormat.Create(&driver, &stream)));
  // Drops the calls made while loading, so a test sees only what playback does.
  driver.ClearLog();
  return song;
}

std::vector<TickRecord> Trace(QMODULE_MOD& song, RecordingDriver& driver, int ticks, int voice) {
  std::vector<TickRecord> records;
  // The space at the end keeps voice 1 from matching voice 10.
  const std::string prefix = "StartVoice " + std::to_string(voice) + " ";
  for (int i = 0; i < ticks; i++) {
    driver.ClearLog();
    song.Tick();
    TickRecord record{driver.voices[voice].frequency, driver.voices[voice].volume,
                      driver.voices[voice].panning, {}};
    for (const std::string& line : driver.Lines("StartVoice"))
      if (line.compare(0, prefix.size(), prefix) == 0) record.starts.push_back(line);
    records.push_back(record);
  }
  return records;
}

std::vector<std::string> RowTrace(QMODULE_MOD& song, int ticks, int ticksPerRow,
                                  int markerChannel) {
  std::vector<std::string> rows;
  for (int i = 0; i < ticks; i++) {
    song.Tick();
    // Samples the first tick of each row, so ticksPerRow has to match the song's speed.
    if (i % ticksPerRow) continue;
    if (song.IsFinished()) {
      rows.push_back("end");
      break;
    }
    PlaybackState state;
    song.SaveState(&state);
    const int row = markerChannel < 0 ? state.row : song.channels[markerChannel].baseVolume;
    rows.push_back(std::to_string(state.position) + ":" + std::to_string(row));
  }
  return rows;
}

ChildResult LoadInChild(const std::vector<uint8_t>& bytes) {
  return RunInChild([&] {
    RecordingDriver driver;
    std::unique_ptr<QMODULE_MOD> song = LoadMod(driver, bytes);
    song->Start();
    for (int i = 0; i < 200; i++) song->Tick();
    // Destroys the song while the driver still exists, so unloading runs in the child too.
    song.reset();
    return 0;
  });
}
