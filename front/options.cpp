#include "front/options.h"

#include <getopt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum : int { kTimeOption = 256, kLoopOption, kRepeatOption, kInfoOption, kSubsongOption };

constexpr const char* kShortOptions = "nim8f:o:d:qvVh";
const option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"time", required_argument, nullptr, kTimeOption},
    {"device", required_argument, nullptr, 'd'},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"info", no_argument, nullptr, kInfoOption},
    {"loop", no_argument, nullptr, kLoopOption},
    {"repeat", required_argument, nullptr, kRepeatOption},
    {"subsong", required_argument, nullptr, kSubsongOption},
    {"version", no_argument, nullptr, 'V'},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

bool TakesValue(int letter) {
  return letter == 'f' || letter == 'o' || letter == 'd' || letter == kTimeOption ||
         letter == kRepeatOption || letter == kSubsongOption;
}

// A whole number from -1 (for ever) up.
bool ParseRepeat(const char* text, int* repeat) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < -1 || value > 1000000) return false;
  *repeat = static_cast<int>(value);
  return true;
}

// Full decimal text, finite and not negative.
bool ParseSeconds(const char* text, double* seconds) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value < 0) return false;
  *seconds = value;
  return true;
}

// Sends what getopt prints on standard error into a string while it lives.
class HeldComplaints {
 public:
  explicit HeldComplaints(std::string* into) : into_(into) {
    held_ = open_memstream(&text_, &size_);
    if (held_) {
      saved_ = stderr;
      stderr = held_;
    }
  }
  ~HeldComplaints() {
    if (!held_) return;
    stderr = saved_;
    std::fclose(held_);
    into_->assign(text_, size_);
    std::free(text_);
  }
  HeldComplaints(const HeldComplaints&) = delete;
  HeldComplaints& operator=(const HeldComplaints&) = delete;

 private:
  std::string* into_;
  std::FILE* held_ = nullptr;
  std::FILE* saved_ = nullptr;
  char* text_ = nullptr;
  size_t size_ = 0;
};

OptionsOutcome ParseInto(int argc, char** argv, Settings* settings, const char** badValue) {
  optind = 0;  // a full restart of the parser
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
        if (rate < 200 || rate > 88200) {
          *badValue = optarg;
          return OptionsOutcome::kBadFrequency;
        }
        settings->rate = static_cast<uint32_t>(rate);
        settings->rateGiven = true;
        break;
      }
      case 'o': settings->output = optarg; break;
      case 'd':
        if (!ParseDeviceChoice(optarg, &settings->device)) {
          *badValue = optarg;
          return OptionsOutcome::kBadDevice;
        }
        break;
      case 'q': settings->quiet = true; break;
      case 'v': settings->info = true; break;
      case kInfoOption: settings->informationOnly = true; break;
      case kLoopOption:
        settings->repeat = -1;
        settings->repeatGiven = true;
        break;
      case kRepeatOption:
        if (!ParseRepeat(optarg, &settings->repeat)) {
          *badValue = optarg;
          return OptionsOutcome::kBadRepeat;
        }
        settings->repeatGiven = true;
        break;
      case kSubsongOption:
        if (!ParseRepeat(optarg, &settings->subsong) || settings->subsong < 0) {
          *badValue = optarg;
          return OptionsOutcome::kBadSubsong;
        }
        break;
      case kTimeOption:
        if (!ParseSeconds(optarg, &settings->seconds)) {
          *badValue = optarg;
          return OptionsOutcome::kBadTime;
        }
        break;
      case 'V': return OptionsOutcome::kVersion;
      case 'h': return OptionsOutcome::kHelp;
      default:
        // Already reported by getopt. Only the last argument can lack its
        // value: any other has a next argument to take.
        if (TakesValue(optopt)) return OptionsOutcome::kMissingValue;
        break;
    }
  }
  for (int i = optind; i < argc; ++i) settings->files.push_back(argv[i]);
  return OptionsOutcome::kRun;
}

}  // namespace

OptionsResult ParseOptions(int argc, char** argv, Settings* settings) {
  OptionsResult result{OptionsOutcome::kRun, nullptr, {}};
  {
    HeldComplaints complaints(&result.complaints);
    result.outcome = ParseInto(argc, argv, settings, &result.badValue);
  }
  return result;
}

bool RendersToStandardOutput(const Settings& settings) {
  return settings.output && std::strcmp(settings.output, "-") == 0;
}
