// The command line: the player's five settings, the module files, and the
// options beyond them (rendering, device, display, playlist).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/device_choice.h"
#include "module/play_style.h"

struct Settings {
  bool noclick = false;
  bool interpolate = false;
  bool stereo = true;
  bool sixteenBit = true;
  uint32_t rate = 44100;
  bool rateGiven = false;          // -f: an output's own rate yields to it
  const char* output = nullptr;    // render target; null plays on the sound device
  double seconds = -1.0;           // --time; negative: no limit given
  DeviceChoice device;             // -d/--device
  bool quiet = false;              // -q: no song information or status line
  bool channelMeters = false;      // --channels: the live view's meter per channel
  bool patternView = false;        // --pattern: the live view's scrolling pattern rows
  bool info = false;               // -v/--verbose: names and the song message too
  bool informationOnly = false;    // --info: print each file's information, play nothing
  int subsong = 0;                 // --subsong: which of the module's songs plays (0-based)
  // --repeat: how many more times each song plays after the first, where it
  // comes back to a row it has played; -1 (also --loop) for ever. Not
  // given: renders and playlists play each song once, a single file loops.
  int repeat = 0;
  bool repeatGiven = false;
  // --accurate: each song as its tracker played it, where the player's own
  // rules differ.
  bool accurate = false;
  double startSeconds = -1.0;  // --start; negative: from the song's start
  int startPosition = -1;      // --start-position; negative: not given
  double gainDecibels = 0.0;   // --gain
  bool shuffle = false;        // --shuffle: the playlist in a random order
  bool seedGiven = false;      // --seed: that order repeatable
  uint32_t seed = 0;
  std::vector<const char*> files;  // the arguments left after the options
};

enum class OptionsOutcome {
  kRun,
  kHelp,
  kVersion,
  kMissingValue,  // an option at the end lacks its value
  kBadFrequency,
  kBadTime,
  kBadDevice,
  kBadRepeat,
  kBadSubsong,
  kBadStart,
  kBadStartPosition,
  kStartTwice,  // --start and --start-position together
  kBadGain,
  kBadSeed,
};

struct OptionsResult {
  OptionsOutcome outcome;
  const char* badValue;    // the rejected option text
  std::string complaints;  // what the option parser reported, held back
};

// Parses argv once, in order, and stops at the first rejected value.
// Letters outside the option string are reported by the option parser and
// otherwise ignored; its reports are kept in `complaints` rather than
// printed, so that the caller can print the banner before them on the
// stream the options choose.
OptionsResult ParseOptions(int argc, char** argv, Settings* settings);

// Whether the output is PCM on standard output ("-o -").
bool RendersToStandardOutput(const Settings& settings);

inline PlayStyle StyleOf(const Settings& settings) {
  return settings.accurate ? PlayStyle::kAccurate : PlayStyle::kPlayer;
}
