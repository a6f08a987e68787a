/*
 * Holds the player's fixed texts and writes them to the stream the caller chooses. TarvexMain
 * prints the banner first, then the usage alone when the arguments are incomplete, or the usage
 * and the further options together for --help. Nothing here flushes, so a caller that mixes
 * streams has to do that itself.
 */
#include "front/texts.h"

#include "front/keys.h"

// Used for the banner and for --version alike, so it carries its own newline. The extern
// declaration in the header gives this const external linkage; without it other files could not
// link to it.
const char* const kVersionLine = "Tarvex 1.00b3 Linux\n";

// Ends with an empty line that sets the banner apart from what follows.
void PrintBanner(std::FILE* out) {
  std::fputs(kVersionLine, out);
  std::fputs(
      "See README.DOC for more information\n"
      "\n",
      out);
}

// The defaults named here are plain text, so a changed default has to be changed here as well.
void PrintUsage(std::FILE* out) {
  std::fputs(
      "Usage: TARVEX [opts] <module.it>\n"
      "\n"
      "With the following options:\n"
      "\n"
      " -n    enable noclick mixing (default is off)\n"
      " -i    enable interpolated mixing (default is off)\n"
      " -8    output 8 bit sound (default: 16 bit)\n"
      " -m    output mono sound (default: stereo)\n"
      " -f x  set mixing rate to 'x' Hz (default: 44100)\n"
      "\n",
      out);
}

// The range of --gain and the lowest --repeat appear again in TarvexMain's error messages, so they
// have to change together. fputs takes the text literally, so a percent sign would need no
// doubling.
void PrintMoreOptions(std::FILE* out) {
  std::fputs(
      " -o FILE, --output=FILE  render the song once to FILE instead of playing\n"
      "                         it, encoded as its extension says: .wav, .flac,\n"
      "                         .ogg (Vorbis), .opus, .mp3 or .raw (PCM)\n"
      "                         ('-': raw PCM to standard output)\n"
      " --time=SECONDS          stop each song after SECONDS of audio (rendering\n"
      "                         stops after 600 seconds without it)\n"
      " -d DEV, --device=DEV    play on DEV: oss (the default, /dev/dsp), alsa,\n"
      "                         or alsa:PCM for an ALSA PCM by name\n"
      " -q, --quiet             show no song information or status line\n"
      " --channels              on a terminal, also show a meter for each channel\n"
      "                         with its note and instrument\n"
      " --pattern               on a terminal, also show the pattern rows as they\n"
      "                         play\n"
      " --info                  print each module's information and play nothing\n"
      " -v, --verbose           also list sample and instrument names and the\n"
      "                         song message\n"
      " --repeat=N              play each song N more times after it first comes\n"
      "                         back to where it has been (-1: for ever); without\n"
      "                         it a render or a playlist plays each song once\n"
      "                         and a single file loops\n"
      " --loop                  the same as --repeat=-1\n"
      " --subsong=N             play song N (from 0) of a module that holds several\n"
      " -A, --accurate          play each song as the tracker that wrote it did,\n"
      "                         where Tarvex's own rules differ\n"
      " --start=SECONDS         start playing or rendering each song at that time\n"
      " --start-position=N      start at order position N (where the song's play\n"
      "                         first reaches it)\n"
      " --gain=DB               the volume, -30 to +12 dB (default 0)\n"
      " --shuffle               play the modules in a random order\n"
      " --seed=N                the shuffle's order for seed N, the same every run\n"
      " -V, --version           print the version and exit\n"
      " -h, --help              print this text and exit\n"
      "\n"
      "Several module files play in turn, each once; one that cannot be loaded\n"
      "is named and skipped. A module named '-' is read from standard input.\n"
      "\n",
      out);
  std::fputs(kKeyHelp, out);
  std::fputc('\n', out);
}
