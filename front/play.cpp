#include "front/play.h"

#include "device/device_choice.h"
#include "device/render_choice.h"
#include "formats/it/it_format.h"
#include "formats/registry.h"
#include "front/frame_limit.h"
#include "front/options.h"
#include "front/play_loop.h"
#include "front/render_loop.h"
#include "input/fatal.h"
#include "input/qinput_file.h"
#include "mixer/flags.h"
#include "module/qmodule.h"

namespace {

QMODULE* currentModule = nullptr;

void TickHook() { currentModule->Tick(); }

void Configure(QDRIVER& driver, const Settings& settings) {
  driver.tickHook = TickHook;
  unsigned mode = 0;
  if (settings.sixteenBit) mode |= MODE_16BIT;
  if (settings.stereo) mode |= MODE_STEREO;
  if (settings.interpolate) mode |= MODE_INTERPOLATE;
  if (settings.noclick) mode |= MODE_NOCLICK;
  driver.modeFlags = static_cast<uint16_t>(mode);
  driver.mixingRate = settings.rate;
  driver.voiceCount = 32;
}

}  // namespace

void PlayFile(const Settings& settings, std::FILE* file) {
  QDRIVER_PLAYBACK* device = nullptr;
  QDRIVER_RENDER* renderer = nullptr;
  QDRIVER_MIXER* driver;
  if (settings.output)
    driver = renderer = NewRenderDriver(settings.output, EncodingForName(settings.output));
  else
    driver = device = NewPlaybackDriver(DeviceChoice());
  if (!driver) Fatal("Out of memory");
  QINPUT_FP stream(file);
  Configure(*driver, settings);
  driver->Init();

  const RegisteredFormat* format = IdentifyFormat(&stream);
  if (!format) Fatal("Unknown module type");
  currentModule = format->format->Create(driver, &stream);
  // A rendering plays the song once.
  if (renderer) currentModule->SetLoop(0);
  driver->voiceCount = static_cast<uint16_t>(currentModule->GetNumChannels());
  driver->amplification = format->format == &ITFormat ? 200 : 100;

  driver->PlayStart();
  currentModule->Start();
  std::FILE* out = MessageStream();
  if (renderer) {
    std::fprintf(out, "\nRendering to '%s'\n", settings.output);
    RenderSong(*currentModule, *renderer, OutputFrameLimit(settings, driver->mixingRate));
  } else {
    std::fputs("\nNow playing.. hit enter to stop\n", out);
    std::fflush(out);
    PlayUntilKey(*device, OutputFrameLimit(settings, driver->mixingRate));
  }

  currentModule->Stop();
  driver->PlayStop();
  delete currentModule;
  currentModule = nullptr;
  driver->Exit();
  delete driver;
}
