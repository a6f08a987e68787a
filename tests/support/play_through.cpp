#include "tests/support/play_through.h"

#include <cstdint>
#include <memory>

#include "formats/load_song.h"
#include "input/qinput_memory.h"
#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"
#include "module/qmodule.h"

namespace {

struct PlayMode {
  uint16_t flags;
  uint32_t rate;
};

// Every mixing path (plain, interpolated, noclick), each output format at
// least once. Low rates keep the ticks short, so that many of them run
// quickly; one mode plays at the lowest rate the player accepts.
constexpr PlayMode kModes[] = {
    {0, 500},
    {MODE_16BIT | MODE_STEREO | MODE_INTERPOLATE, 500},
    {MODE_16BIT | MODE_NOCLICK, 500},
    {MODE_STEREO | MODE_NOCLICK, 200},
};

}  // namespace

void PlayInEveryMode(QMODULE& song, QDRIVER_MIXER& driver, int ticksPerMode) {
  int16_t block[2 * 64];
  for (const PlayMode& mode : kModes) {
    driver.modeFlags = mode.flags;
    driver.mixingRate = mode.rate;
    driver.voiceCount = static_cast<uint16_t>(song.GetNumChannels());
    driver.PlayStart();
    song.Start();
    PlaybackState saved{};
    for (int tick = 0; tick < ticksPerMode; tick++) {
      // Whole ticks, a little at a time, as the device loop asks for them.
      do driver.FillFrames(block, driver.TickRemaining() < 64 ? driver.TickRemaining() : 64);
      while (driver.TickRemaining() > 0);
      // The next tick starts with its first frame, or, every other time, is
      // begun ahead as a render begins it.
      if (tick % 2) {
        driver.BeginTick();
      } else {
        driver.FillFrames(block, 1);
      }
      if (tick == ticksPerMode / 4) song.SaveState(&saved);
      if (tick == ticksPerMode / 3) song.NextPosition();
      if (tick == ticksPerMode / 2) song.PrevPosition();
      if (tick == 2 * ticksPerMode / 3) song.RestoreState(&saved);
    }
    song.Stop();
    driver.PlayStop();
  }
}

int LoadAndPlay(const void* data, std::size_t size, int ticksPerMode) {
  QINPUT_MEMORY stream(data, size);
  auto driver = std::make_unique<QDRIVER_MIXER>();
  driver->voiceCount = 32;
  driver->Init();
  LoadedSong loaded = LoadSongInto(*driver, stream);
  if (!loaded.song) return 0;
  PlayInEveryMode(*loaded.song, *driver, ticksPerMode);
  loaded.song.reset();
  driver->Exit();
  return 1;
}
