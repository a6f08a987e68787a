// The command line: the player's five settings, the module file name, and
// the rendering options (-o/--output, --time, --help).
#pragma once

#include <cstdint>

struct Settings {
  bool noclick = false;
  bool interpolate = false;
  bool stereo = true;
  bool sixteenBit = true;
  uint32_t rate = 44100;
  const char* output = nullptr;  // render target; null plays on the sound device
  double seconds = -1.0;         // --time; negative: no limit given
  const char* file = nullptr;    // the first argument left after the options
};

enum class OptionsOutcome { kRun, kHelp, kBadFrequency, kBadTime };

struct OptionsResult {
  OptionsOutcome outcome;
  const char* badValue;  // the rejected option text
};

// Parses in order and stops at the first rejected value. Letters outside
// the option string are reported by the option parser and otherwise ignored.
OptionsResult ParseOptions(int argc, char** argv, Settings* settings);

// Whether the command line asks for PCM on standard output ("-o -"), which
// sends every text to standard error. Reports nothing.
bool RendersToStandardOutput(int argc, char** argv);
