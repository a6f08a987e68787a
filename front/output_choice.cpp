#include "front/output_choice.h"

#include <new>

#include "device/qdriver_dsp.h"
#include "device/qdriver_wav.h"
#include "front/options.h"
#include "input/fatal.h"

Output NewOutput(const Settings& settings, const char* writePath) {
  Output output{nullptr, nullptr, nullptr};
  if (settings.output)
    output.driver = output.render = new (std::nothrow) QDRIVER_WAV(writePath);
  else
    output.driver = output.playback = new (std::nothrow) QDRIVER_DSP();
  if (!output.driver) Fatal("Out of memory");
  return output;
}
