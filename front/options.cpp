#include "front/options.h"

#include <getopt.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

enum : int { kTimeOption = 256, kHelpOption };

constexpr const char* kShortOptions = "nim8f:o:";
const option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"time", required_argument, nullptr, kTimeOption},
    {"help", no_argument, nullptr, kHelpOption},
    {nullptr, 0, nullptr, 0},
};

// Full decimal text, finite and not negative.
bool ParseSeconds(const char* text, double* seconds) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value < 0) return false;
  *seconds = value;
  return true;
}

}  // namespace

OptionsResult ParseOptions(int argc, char** argv, Settings* settings) {
  optind = 0;  // a full restart of the parser, which may have run before
  opterr = 1;
  int letter;
  while ((letter = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1) {
    switch (letter) {
      case 'n': settings->noclick = true; break;
      case 'i': settings->interpolate = true; break;
      case 'm': settings->stereo = false; break;
      case '8': settings->sixteenBit = false; break;
      case 'f': {
        long rate = std::strtol(optarg, nullptr, 10);
        if (rate < 200 || rate > 88200) return {OptionsOutcome::kBadFrequency, optarg};
        settings->rate = static_cast<uint32_t>(rate);
        break;
      }
      case 'o': settings->output = optarg; break;
      case kTimeOption:
        if (!ParseSeconds(optarg, &settings->seconds)) return {OptionsOutcome::kBadTime, optarg};
        break;
      case kHelpOption: return {OptionsOutcome::kHelp, nullptr};
      default: break;  // already reported by getopt
    }
  }
  settings->file = optind < argc ? argv[optind] : nullptr;
  return {OptionsOutcome::kRun, nullptr};
}

bool RendersToStandardOutput(int argc, char** argv) {
  optind = 0;
  opterr = 0;
  const char* output = nullptr;
  int letter;
  while ((letter = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1)
    if (letter == 'o') output = optarg;
  opterr = 1;
  return output && std::strcmp(output, "-") == 0;
}
