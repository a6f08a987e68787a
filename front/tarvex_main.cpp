/*
 * Turns the command line into one run: a version line, a help text, an information listing, a
 * render or a play. Options are parsed before any output, because they decide which stream carries
 * the messages. Then come the banner, the complaints, the exits for bad values, the checks on the
 * file list and the optional shuffle. Each of these checks can end the run with its own status;
 * what gets through goes to PlayFiles.
 */
#include "front/tarvex_main.h"

#include <unistd.h>

#include <cstdio>

#include "front/information.h"
#include "front/module_file.h"
#include "front/options.h"
#include "front/output_choice.h"
#include "front/play.h"
#include "front/shuffle.h"
#include "front/standard_input.h"
#include "front/texts.h"
#include "input/fatal.h"

namespace {

// Checks that need only the options; a status to end with, or -1 to go on.
int RefusedOptions(const Settings& settings, std::FILE* out) {
  if (settings.output && settings.files.size() > 1) {
    std::fprintf(stderr, "Rendering with -o takes exactly one module file (%zu given).\n",
                 settings.files.size());
    return 1;
  }
  if (RendersToStandardOutput(settings) && isatty(STDOUT_FILENO)) {
    std::fprintf(out, "Error: %s\n",
                 "Standard output is a terminal: refusing to write PCM to it "
                 "(redirect it, or give -o FILE)");
    // 255 is written out because -1 means "go on" here; the -1 that TarvexMain returns for a bad
    // value becomes the same 255 once the exit status is cut to eight bits.
    return 255;
  }
  return -1;
}

}  // namespace

int TarvexMain(int argc, char** argv) {
  ExitWhenOutOfMemory();
  Settings settings;
  // Parsed once, before anything is printed: "-o -" sends every text to
  // standard error, the banner included.
  OptionsResult options = ParseOptions(argc, argv, &settings);
  // Answered before the message stream is chosen, so the version goes to standard output even with
  // "-o -".
  if (options.outcome == OptionsOutcome::kVersion) {
    std::fputs(kVersionLine, stdout);
    // Flushed before the complaints, so a capture of both streams keeps this order.
    std::fflush(stdout);
    std::fputs(options.complaints.c_str(), stderr);
    return 0;
  }
  if (RendersToStandardOutput(settings)) SetMessageStream(stderr);
  // Fetched after the stream is switched, or the banner would land among the PCM data.
  std::FILE* out = MessageStream();
  PrintBanner(out);
  // Option and rate complaints go to standard error: let a shared capture
  // of both streams still show the banner first.
  std::fflush(out);
  std::fputs(options.complaints.c_str(), stderr);
  if (argc < 2) {
    PrintUsage(out);
    return 1;
  }

  switch (options.outcome) {
    case OptionsOutcome::kBadFrequency:
      std::fprintf(stderr, "'%s' is not a valid frequency.\n", options.badValue);
      return -1;
    case OptionsOutcome::kBadTime:
      std::fprintf(stderr, "'%s' is not a valid time.\n", options.badValue);
      return -1;
    case OptionsOutcome::kBadRepeat:
      std::fprintf(stderr, "'%s' is not a valid repeat count (-1 or more).\n", options.badValue);
      return -1;
    case OptionsOutcome::kBadSubsong:
      std::fprintf(stderr, "'%s' is not a valid subsong number (0 or more).\n", options.badValue);
      return -1;
    case OptionsOutcome::kBadStart:
      std::fprintf(stderr, "'%s' is not a valid start time.\n", options.badValue);
      return -1;
    case OptionsOutcome::kBadStartPosition:
      std::fprintf(stderr, "'%s' is not a valid start position (0 or more).\n", options.badValue);
      return -1;
    case OptionsOutcome::kStartTwice:
      std::fputs("--start and --start-position cannot be given together.\n", stderr);
      return -1;
    case OptionsOutcome::kBadGain:
      std::fprintf(stderr, "'%s' is not a valid gain (-30 to +12 dB).\n", options.badValue);
      return -1;
    case OptionsOutcome::kBadSeed:
      std::fprintf(stderr, "'%s' is not a valid seed (0 to 4294967295).\n", options.badValue);
      return -1;
    case OptionsOutcome::kBadDevice:
      std::fprintf(stderr, "'%s' is not a valid device (oss, alsa or alsa:PCM).\n",
                   options.badValue);
      return -1;
    case OptionsOutcome::kHelp:
      PrintUsage(out);
      PrintMoreOptions(out);
      return 0;
    case OptionsOutcome::kMissingValue:
      PrintUsage(out);
      return 1;
    // A version request has already returned above, so only a normal run goes on from here.
    case OptionsOutcome::kVersion:
    case OptionsOutcome::kRun:
      break;
  }
  if (settings.files.empty()) {
    PrintUsage(out);
    return 1;
  }
  if (size_t count = CountStandardInput(settings.files); count > 1) {
    std::fprintf(stderr, "Standard input ('-') holds one module and is read once (%zu given).\n",
                 count);
    return 1;
  }
  // Reorders the list in place, so the listing and the play both get the new order. The separate
  // flag lets 0 count as a given seed.
  if (settings.shuffle)
    ShuffleFiles(&settings.files, settings.seedGiven ? settings.seed : FreshSeed());
  // Comes before the output checks, so --info together with -o and several files is not refused.
  if (settings.informationOnly) return PrintInformation(settings);
  if (int status = RefusedOptions(settings, out); status >= 0) return status;
  if (int status = ChooseOutputEncoding(&settings, out); status >= 0) return status;

  // A playlist opens each file where its turn comes, and goes on past one
  // that fails.
  std::FILE* file = nullptr;
  // A single file is opened here so that a failure ends with status 1; a playlist hands PlayFiles
  // a null file.
  if (settings.files.size() == 1 && !(file = OpenModuleFile(settings.files[0]))) return 1;
  return PlayFiles(settings, file);
}
