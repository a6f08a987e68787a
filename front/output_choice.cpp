/*
 * Settles what a run writes to and at which rate. ChooseOutputEncoding checks the output name and
 * may change settings->rate, so it has to run before a driver is configured from those settings.
 * NewOutput then looks up the encoding again from the same name, through OutputEncoding.
 */
#include "front/output_choice.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "device/device_choice.h"
#include "device/render_choice.h"
#include "front/options.h"
#include "input/fatal.h"

namespace {

std::string RatesText(std::span<const uint32_t> rates) {
  std::string text;
  for (size_t i = 0; i < rates.size(); ++i) {
    // The separator goes in front of each rate but the first, and the last takes the word: 8000,
    // 12000, 48000 reads "8000, 12000 or 48000".
    if (i > 0) text += i + 1 == rates.size() ? " or " : ", ";
    text += std::to_string(rates[i]);
  }
  return text;
}

// A device or FIFO named without a type (/dev/null, /dev/full, a pipe to
// another program) takes the WAV stream it always has.
bool IsStreamWithoutType(const char* name) {
  struct stat status;
  // A name with an extension keeps the type it asks for, even on a FIFO. A name that does not
  // exist fails stat and so is no stream.
  return ExtensionOf(name).empty() && stat(name, &status) == 0 &&
         (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
}

}  // namespace

std::optional<RenderEncoding> OutputEncoding(const char* name) {
  if (IsStreamWithoutType(name)) return RenderEncoding::kWav;
  return EncodingForName(name);
}

int ChooseOutputEncoding(Settings* settings, std::FILE* out) {
  if (!settings->output || !settings->output[0]) return -1;
  const std::optional<RenderEncoding> encoding = OutputEncoding(settings->output);
  if (!encoding) {
    const std::string extension = ExtensionOf(settings->output);
    static constexpr char kKnown[] = "use .wav, .flac, .ogg, .opus, .mp3, .raw or -";
    if (extension.empty())
      std::fprintf(out, "Error: The output '%s' has no type: %s\n", settings->output, kKnown);
    else
      std::fprintf(out, "Error: Unknown output type '%s': %s\n", extension.c_str(), kKnown);
    return 1;
  }
  const std::span<const uint32_t> rates = EncodableRates(*encoding);
  // An empty list sets no limit on the rate.
  if (rates.empty() || std::find(rates.begin(), rates.end(), settings->rate) != rates.end())
    return -1;
  if (!settings->rateGiven) {
    // Relies on the list ending with its best rate.
    settings->rate = rates.back();
    return -1;
  }
  std::fprintf(out, "Error: %s encodes at %s Hz, not at %u Hz\n", EncodingName(*encoding),
               RatesText(rates).c_str(), settings->rate);
  return 255;
}

Output NewOutput(const Settings& settings, const char* writePath) {
  Output output{nullptr, nullptr, nullptr};
  // One object is held under two pointers, so it is deleted once, through `driver`.
  if (settings.output)
    output.driver = output.render =
        NewRenderDriver(writePath, OutputEncoding(settings.output).value_or(RenderEncoding::kWav));
  else
    output.driver = output.playback = NewPlaybackDriver(settings.device);
  if (!output.driver) Fatal("Out of memory");
  return output;
}
