/*
 * Turns the argument list into Settings and an outcome. ParseOptions holds back the option
 * parser's messages while ParseInto walks the arguments, storing each value as it is met; a
 * rejected one ends the walk, with its text handed back through badValue. Settings stored before
 * that point stay changed, so the outcome has to be looked at before they are used. The small
 * parsers write their result only when the text is accepted.
 */
#include "front/options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mixer/output_gain.h"

namespace {

// Numbering starts at 256, above every character code, so an option without a letter cannot be
// mistaken for one with a letter.
enum : int {
  kTimeOption = 256,
  kLoopOption,
  kRepeatOption,
  kInfoOption,
  kSubsongOption,
  kStartOption,
  kStartPositionOption,
  kGainOption,
  kShuffleOption,
  kSeedOption,
  kChannelsOption,
  kPatternOption,
};

// A colon marks a letter that takes a value. These marks, the required_argument entries below and
// TakesValue have to agree.
constexpr const char* kShortOptions = "nim8f:o:d:qvAVh";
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
    {"accurate", no_argument, nullptr, 'A'},
    {"start", required_argument, nullptr, kStartOption},
    {"start-position", required_argument, nullptr, kStartPositionOption},
    {"gain", required_argument, nullptr, kGainOption},
    {"shuffle", no_argument, nullptr, kShuffleOption},
    {"seed", required_argument, nullptr, kSeedOption},
    {"channels", no_argument, nullptr, kChannelsOption},
    {"pattern", no_argument, nullptr, kPatternOption},
    {"version", no_argument, nullptr, 'V'},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// Tells an option whose value is missing from an unknown one: getopt reports both the same way and
// leaves the option's code in optopt. A new option with a value must be added here too.
bool TakesValue(int letter) {
  return letter == 'f' || letter == 'o' || letter == 'd' || letter == kTimeOption ||
         letter == kRepeatOption || letter == kSubsongOption || letter == kStartOption ||
         letter == kStartPositionOption || letter == kGainOption || letter == kSeedOption;
}

// A whole number from -1 (for ever) up.
bool ParseRepeat(const char* text, int* repeat) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // Empty text and trailing characters are refused, as in "3x". A number too large for long comes
  // back as the nearest limit and fails the range test. Subsong and start position share this
  // parser, and their callers turn away -1 themselves.
  if (end == text || *end != '\0' || value < -1 || value > 1000000) return false;
  *repeat = static_cast<int>(value);
  return true;
}

// Full decimal text, finite and not negative.
bool ParseSeconds(const char* text, double* seconds) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  // strtod also reads "inf" and "nan", and gives infinity for a number too large; the finite test
  // refuses them all.
  if (end == text || *end != '\0' || !std::isfinite(value) || value < 0) return false;
  *seconds = value;
  return true;
}

// Decibels within the volume setting's range, fractions allowed.
bool ParseGain(const char* text, double* decibels) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  // Written as the negation of "within range" because comparisons with NaN are false: "nan" is
  // refused here, where a test for below or above would let it pass.
  if (end == text || *end != '\0' || !(value >= kMinGainDecibels && value <= kMaxGainDecibels))
    return false;
  *decibels = value;
  return true;
}

// A whole number that fits 32 bits, without a sign.
bool ParseSeed(const char* text, uint32_t* seed) {
  // strtoull would skip spaces and accept a sign, turning "-1" into a huge number. The digit test
  // also ensures that something is converted.
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but never clears it, so an older error would otherwise refuse
  // a good seed. 4294967295 is the largest taken.
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || errno != 0 || value > UINT32_MAX) return false;
  *seed = static_cast<uint32_t>(value);
  return true;
}

// Sends what getopt prints on standard error into a string while it lives.
class HeldComplaints {
 public:
  explicit HeldComplaints(std::string* into) : into_(into) {
    held_ = open_memstream(&text_, &size_);
    // When the memory stream cannot be made, stderr stays as it was and the messages are printed
    // directly.
    if (held_) {
      saved_ = stderr;
      stderr = held_;
    }
  }
  ~HeldComplaints() {
    if (!held_) return;
    stderr = saved_;
    // Closing brings text_ and size_ up to date, so it must come before they are read. The buffer
    // remains ours to free.
    std::fclose(held_);
    into_->assign(text_, size_);
    std::free(text_);
  }
  // A copy would close the same stream and free the same buffer a second time.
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
  // getopt_long moves the other arguments behind the options as it goes, so file names may stand
  // between options.
  while ((letter = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1) {
    switch (letter) {
      case 'n': settings->noclick = true; break;
      case 'i': settings->interpolate = true; break;
      case 'm': settings->stereo = false; break;
      case '8': settings->sixteenBit = false; break;
      case 'f': {
        long rate = std::strtol(optarg, nullptr, 10);
        // Text without a number converts to 0 and is refused by the lower bound.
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
      case 'A': settings->accurate = true; break;
      case kInfoOption: settings->informationOnly = true; break;
      case kChannelsOption: settings->channelMeters = true; break;
      case kPatternOption: settings->patternView = true; break;
      case kLoopOption:
        // The same as "--repeat -1". The later of the two options wins: "--loop --repeat 2" leaves
        // 2.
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
      case kStartOption:
        if (!ParseSeconds(optarg, &settings->startSeconds)) {
          *badValue = optarg;
          return OptionsOutcome::kBadStart;
        }
        break;
      case kStartPositionOption:
        if (!ParseRepeat(optarg, &settings->startPosition) || settings->startPosition < 0) {
          *badValue = optarg;
          return OptionsOutcome::kBadStartPosition;
        }
        break;
      case kGainOption:
        if (!ParseGain(optarg, &settings->gainDecibels)) {
          *badValue = optarg;
          return OptionsOutcome::kBadGain;
        }
        break;
      case kShuffleOption: settings->shuffle = true; break;
      case kSeedOption:
        if (!ParseSeed(optarg, &settings->seed)) {
          *badValue = optarg;
          return OptionsOutcome::kBadSeed;
        }
        settings->seedGiven = true;
        break;
      case kTimeOption:
        if (!ParseSeconds(optarg, &settings->seconds)) {
          *badValue = optarg;
          return OptionsOutcome::kBadTime;
        }
        break;
      // Ends the walk at once, so order matters: "-h -f 5" shows the help, while "-f 5 -h" is
      // refused for its frequency.
      case 'V': return OptionsOutcome::kVersion;
      case 'h': return OptionsOutcome::kHelp;
      default:
        // Already reported by getopt. Only the last argument can lack its
        // value: any other has a next argument to take.
        if (TakesValue(optopt)) return OptionsOutcome::kMissingValue;
        break;
    }
  }
  // The names are pointers into argv, not copies, so argv must outlive the settings.
  for (int i = optind; i < argc; ++i) settings->files.push_back(argv[i]);
  // Tested after the walk, so the order of the two does not matter. Zero counts as given: "--start
  // 0 --start-position 0" is refused.
  if (settings->startSeconds >= 0 && settings->startPosition >= 0)
    return OptionsOutcome::kStartTwice;
  return OptionsOutcome::kRun;
}

}  // namespace

OptionsResult ParseOptions(int argc, char** argv, Settings* settings) {
  OptionsResult result{OptionsOutcome::kRun, nullptr, {}};
  {
    // The block ends this object's life before the return: its destructor restores stderr and
    // fills in result.complaints, which is empty until then.
    HeldComplaints complaints(&result.complaints);
    result.outcome = ParseInto(argc, argv, settings, &result.badValue);
  }
  return result;
}

// A null output, meaning the sound device, is ruled out before the text is compared.
bool RendersToStandardOutput(const Settings& settings) {
  return settings.output && std::strcmp(settings.output, "-") == 0;
}
