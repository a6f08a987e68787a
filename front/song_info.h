// The song information shown on a terminal after the "Now playing" lines:
// file, format, title, counts and duration; with `verbose` also the sample
// and instrument names and the song message. Texts from the file are shown
// with their control characters replaced, so a module cannot send escape
// sequences to the terminal.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "module/text_encoding.h"

class QMODULE;

struct SongPlace {
  const char* file;
  const char* format;  // the registry's name ("MOD", "S3M", ...)
  int index;           // 1-based place in the playlist
  int count;           // files in the playlist
  TextEncoding text;   // the format's, for its texts that are not UTF-8
};

// A module's songs, where it holds several: start position and duration.
struct SubsongLine {
  int start;
  int tenths;
};

// With `subsongs` given, their count follows the duration, and with more
// than one each of them on a line.
void PrintSongInfo(std::FILE* out, QMODULE& song, const SongPlace& place, int durationTenths,
                   bool verbose, const std::vector<SubsongLine>* subsongs = nullptr);

// The same information as lines of text, for the live view.
std::vector<std::string> SongInfoLines(QMODULE& song, const SongPlace& place, int durationTenths,
                                       bool verbose);

// Tenths of a second as m:ss (h:mm:ss from an hour on); "?:??" when negative
// (not known).
std::string FormatTenths(int tenths);
// The same with the tenths shown ("1:02.5"), for a song's length.
std::string FormatDuration(int tenths);
// A text from a module, safe to print: control characters become blanks,
// line feeds stay when `keepLines` is set (a carriage return counts as one),
// and trailing blanks are dropped.
std::string PrintableText(const char* text, size_t length, bool keepLines);
// A text from the module, in UTF-8 (see module/text_encoding.h) and made
// safe as above; it ends at the first NUL.
std::string ModuleText(const char* text, size_t length, bool keepLines, TextEncoding encoding);
// The song's title and message as ModuleText gives them; the message is
// empty when the song has none.
std::string SongTitle(QMODULE& song, TextEncoding encoding);
std::string SongMessage(QMODULE& song, TextEncoding encoding);
