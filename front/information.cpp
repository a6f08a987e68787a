/*
 * Walks the given files in order: each is opened, loaded into a silent mixer, measured subsong by
 * subsong and printed. Driver, stream and song live for one pass of the loop. A single file that
 * cannot be opened ends the run with 1; among several, the loop goes on and the first failure's
 * status is returned.
 */
#include "front/information.h"

#include <cstdio>
#include <vector>

#include "formats/load_song.h"
#include "front/module_check.h"
#include "front/module_file.h"
#include "front/options.h"
#include "front/song_duration.h"
#include "front/song_info.h"
#include "front/song_load.h"
#include "input/fatal.h"
#include "input/qinput_file.h"
#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"
#include "module/qmodule.h"

int PrintInformation(const Settings& settings) {
  std::FILE* out = MessageStream();
  const int count = static_cast<int>(settings.files.size());
  // Samples load into a mixer that never mixes; the duration counts the
  // ticks at the rate a render would use.
  const MixerSetup setup{MODE_16BIT | MODE_STEREO, settings.rate, StyleOf(settings)};
  int exitStatus = 0;
  for (int i = 0; i < count; ++i) {
    const char* name = settings.files[static_cast<size_t>(i)];
    // Of several files, one that fails is named and passed over.
    int status = 0;
    std::FILE* file = count > 1 ? OpenCheckedModule(name, setup, 0, &status) : OpenModuleFile(name);
    if (!file && count == 1) return 1;
    if (!file) {
      if (exitStatus == 0) exitStatus = status;
      continue;
    }
    QDRIVER_MIXER driver;
    InitSilentMixer(driver, setup);
    QINPUT_FP stream(file);
    LoadedSong loaded = LoadSong(driver, stream, setup.style);
    std::vector<SubsongLine> lines;
    // Lengths become tenths of a second, multiplied before the division: 66150 frames at a rate of
    // 44100 give 15. A negative length is passed on as -1.
    for (const SUBSONG& found : FindSubsongs(*loaded.song, driver))
      lines.push_back({found.start, found.frames < 0 ? -1
                                                     : static_cast<int>(found.frames * 10 /
                                                                        driver.mixingRate)});
    PrintSongInfo(out, *loaded.song, {name, loaded.format->name, i + 1, count, loaded.format->text},
                  lines[0].tenths, settings.info, &lines);
    // The song was loaded through this driver, so it is released before the driver shuts down.
    loaded.song.reset();
    driver.Exit();
    std::fclose(file);
  }
  std::fflush(out);
  return exitStatus;
}
