/*
 * Creates the song with the recognised format and then sets up the driver from it, hooking the
 * ticks last, when the song exists and the driver's settings are in place.
 */
#include "formats/load_song.h"

#include <cstdint>

#include "mixer/qdriver.h"

LoadedSong LoadSongInto(QDRIVER& driver, QINPUT& stream, PlayStyle style,
                        std::span<const RegisteredFormat> formats) {
  LoadedSong loaded;
  loaded.format = IdentifyFormat(&stream, formats);
  if (!loaded.format) return loaded;
  loaded.song.reset(loaded.format->format->Create(&driver, &stream, style));
  const int voices = loaded.song->GetNumVoices();
  const int channels = loaded.song->GetNumChannels();
  driver.voiceCount = static_cast<uint16_t>(voices);
  // 64 voices on 8 channels give 8, and 8 on 8 give 0.
  driver.gainVoices = static_cast<uint16_t>(voices > channels && channels > 0 ? channels : 0);
  driver.amplification = loaded.format->amplification;
  HookTicks(driver, *loaded.song);
  return loaded;
}
