/*
 * Creates one driver and stores it in Output twice, as the common mixer type and as its own type;
 * the other pointer stays null.
 */
#include "front/output_choice.h"

#include "device/device_choice.h"
#include "device/render_choice.h"
#include "front/options.h"
#include "input/fatal.h"

Output NewOutput(const Settings& settings, const char* writePath) {
  Output output{nullptr, nullptr, nullptr};
  if (settings.output)
    output.driver = output.render = NewRenderDriver(writePath, EncodingForName(settings.output));
  else
    output.driver = output.playback = NewPlaybackDriver(settings.device);
  if (!output.driver) Fatal("Out of memory");
  return output;
}
