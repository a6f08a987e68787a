#include "front/information.h"

#include <cstdio>
#include <vector>

#include "formats/load_song.h"
#include "front/module_file.h"
#include "front/options.h"
#include "front/song_duration.h"
#include "front/song_info.h"
#include "input/fatal.h"
#include "input/qinput_file.h"
#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"
#include "module/qmodule.h"

int PrintInformation(const Settings& settings) {
  std::FILE* out = MessageStream();
  const int count = static_cast<int>(settings.files.size());
  for (int i = 0; i < count; ++i) {
    const char* name = settings.files[static_cast<size_t>(i)];
    std::FILE* file = OpenModuleFile(name);
    if (!file) return 1;
    // Samples load into a mixer that never mixes; the duration counts the
    // ticks at the rate a render would use.
    QDRIVER_MIXER driver;
    driver.modeFlags = MODE_16BIT | MODE_STEREO;
    driver.mixingRate = settings.rate;
    driver.voiceCount = 32;
    driver.Init();
    QINPUT_FP stream(file);
    LoadedSong loaded = LoadSongInto(driver, stream);
    if (!loaded.song) Fatal("Unknown module type");
    std::vector<SubsongLine> lines;
    for (const SUBSONG& found : FindSubsongs(*loaded.song, driver))
      lines.push_back({found.start, found.frames < 0 ? -1
                                                     : static_cast<int>(found.frames * 10 /
                                                                        driver.mixingRate)});
    PrintSongInfo(out, *loaded.song, {name, loaded.format->name, i + 1, count, loaded.format->text},
                  lines[0].tenths, settings.info, &lines);
    loaded.song.reset();
    driver.Exit();
    std::fclose(file);
  }
  std::fflush(out);
  return 0;
}
