#include "front/tarvex_main.h"

#include <cstdio>

#include "front/options.h"
#include "front/play.h"
#include "front/texts.h"
#include "input/fatal.h"

int TarvexMain(int argc, char** argv) {
  // With PCM on standard output, every text goes to standard error.
  if (RendersToStandardOutput(argc, argv)) SetMessageStream(stderr);
  std::FILE* out = MessageStream();
  PrintBanner(out);
  // Option and rate complaints go to standard error: let a shared capture
  // of both streams still show the banner first.
  std::fflush(out);
  if (argc < 2) {
    PrintUsage(out);
    return 1;
  }

  Settings settings;
  OptionsResult options = ParseOptions(argc, argv, &settings);
  switch (options.outcome) {
    case OptionsOutcome::kBadFrequency:
      std::fprintf(stderr, "'%s' is not a valid frequency.\n", options.badValue);
      return -1;
    case OptionsOutcome::kBadTime:
      std::fprintf(stderr, "'%s' is not a valid time.\n", options.badValue);
      return -1;
    case OptionsOutcome::kHelp:
      PrintUsage(out);
      PrintMoreOptions(out);
      return 0;
    case OptionsOutcome::kRun:
      break;
  }
  if (!settings.file) {
    PrintUsage(out);
    return 1;
  }

  std::FILE* file = std::fopen(settings.file, "rb");
  if (!file) {
    std::fprintf(out, "Can't open '%s'\n", settings.file);
    return 1;
  }
  PlayFile(settings, file);
  std::fclose(file);
  return 0;
}
