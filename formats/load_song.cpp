#include "formats/load_song.h"

#include <cstdint>

#include "mixer/qdriver.h"

LoadedSong LoadSongInto(QDRIVER& driver, QINPUT& stream, PlayStyle style,
                        std::span<const RegisteredFormat> formats) {
  LoadedSong loaded;
  loaded.format = IdentifyFormat(&stream, formats);
  if (!loaded.format) return loaded;
  loaded.song.reset(loaded.format->format->Create(&driver, &stream, style));
  driver.voiceCount = static_cast<uint16_t>(loaded.song->GetNumVoices());
  driver.amplification = loaded.format->amplification;
  HookTicks(driver, *loaded.song);
  return loaded;
}
