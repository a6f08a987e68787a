#include "front/texts.h"

void PrintBanner(std::FILE* out) {
  std::fputs(
      "Tarvex 1.00b3 Linux\n"
      "See README.DOC for more information\n"
      "\n",
      out);
}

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

void PrintMoreOptions(std::FILE* out) {
  std::fputs(
      " -o FILE, --output=FILE  render the song once to a WAV file instead of\n"
      "                         playing it ('-': raw PCM to standard output)\n"
      " --time=SECONDS          stop after SECONDS of audio (rendering stops\n"
      "                         after 600 seconds without it)\n"
      " --help                  print this text\n"
      "\n",
      out);
}
