/*
 * Turns a loaded song's names, counts and message into printable text. Texts from the module go
 * through ModuleText, which decodes them to UTF-8 and then has PrintableText replace control
 * characters. PrintSongInfo writes the whole report to a stream; SongInfoLines runs it on a memory
 * stream and splits the result, so both show the same content.
 */
#include "front/song_info.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "module/qmodule.h"

namespace {

constexpr int kNameBytes = 256;
constexpr int kMaxMessageBytes = 65536;

// The name an indexed getter copies, or an empty text.
template <typename Copy>
std::string CopiedName(Copy copy, TextEncoding encoding) {
  // One zeroed byte more than the getter is told of, so strlen stops even if all 256 are filled.
  char name[kNameBytes + 1] = {};
  copy(name, kNameBytes);
  return ModuleText(name, std::strlen(name), false, encoding);
}

void PrintNames(std::FILE* out, const char* heading, int count,
                int (QMODULE::*copy)(char*, int, int), QMODULE& song, TextEncoding encoding) {
  if (count <= 0) return;
  std::fprintf(out, "%s:\n", heading);
  for (int i = 0; i < count; ++i) {
    std::string name =
        CopiedName([&](char* into, int size) { (song.*copy)(into, size, i); }, encoding);
    std::fprintf(out, "  %3d  %s\n", i + 1, name.c_str());
  }
}

void PrintMessage(std::FILE* out, QMODULE& song, TextEncoding encoding) {
  char none = '\0';
  // A call with size 0 copies nothing and serves only to learn the length.
  if (song.GetMessage(&none, 0) <= 0) return;
  std::fprintf(out, "Message:\n%s\n", SongMessage(song, encoding).c_str());
}

// The channels the patterns use beside the format's count; an IT song can
// use more than the 32 it counts.
void PrintChannels(std::FILE* out, QMODULE& song) {
  // Negative means no usage figure, and only the format's count is printed. Otherwise the total is
  // the larger count: 36 used, a format count of 32 and 40 pattern channels give "36 used of 40".
  const int used = song.GetUsedChannels();
  int count = song.GetNumChannels();
  if (used < 0) {
    std::fprintf(out, "Channels:    %d\n", count);
    return;
  }
  if (song.GetPatternChannels() > count) count = song.GetPatternChannels();
  std::fprintf(out, "Channels:    %d used of %d\n", used, count);
}

}  // namespace

std::string PrintableText(const char* text, size_t length, bool keepLines) {
  std::string printable;
  printable.reserve(length);
  for (size_t i = 0; i < length && text[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (keepLines && (c == '\n' || c == '\r')) {
      // "\r\n" is one line break.
      if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
      printable += '\n';
    } else {
      // The unsigned value matters: as signed chars, bytes from 0x80 up would compare below 0x20
      // and UTF-8 letters would turn into blanks.
      printable += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
    }
  }
  // Names are padded with blanks in the file.
  size_t end = printable.find_last_not_of(' ');
  // For "Lead  " the last non-blank is at 3, so erasing starts at 4. A text of blanks alone gives
  // npos and becomes empty.
  printable.erase(end == std::string::npos ? 0 : end + 1);
  return printable;
}

std::string ModuleText(const char* text, size_t length, bool keepLines, TextEncoding encoding) {
  // Decoding comes first, so the control character check sees the very bytes that are printed.
  const std::string utf8 = TextToUtf8({text, strnlen(text, length)}, encoding);
  return PrintableText(utf8.data(), utf8.size(), keepLines);
}

std::string SongTitle(QMODULE& song, TextEncoding encoding) {
  return CopiedName([&](char* into, int size) { song.CopySongName(into, size); }, encoding);
}

std::string SongMessage(QMODULE& song, TextEncoding encoding) {
  char none = '\0';
  int length = song.GetMessage(&none, 0);
  if (length <= 0) return "";
  if (length > kMaxMessageBytes) length = kMaxMessageBytes;
  // The spare zero byte ends a message that has no NUL of its own; ModuleText stops there,
  // although the size passed includes it.
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  song.GetMessage(text.data(), length);
  return ModuleText(text.data(), text.size(), true, encoding);
}

// Tenths are cut off, not rounded: 37255 is 3725 seconds, shown as "1:02:05", to which
// FormatDuration adds ".5".
std::string FormatTenths(int tenths) {
  if (tenths < 0) return "?:??";
  int seconds = tenths / 10;
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  else
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

std::string FormatDuration(int tenths) {
  if (tenths < 0) return "?:??";
  return FormatTenths(tenths) + "." + std::to_string(tenths % 10);
}

void PrintSongInfo(std::FILE* out, QMODULE& song, const SongPlace& place, int durationTenths,
                   bool verbose, const std::vector<SubsongLine>* subsongs) {
  // Cleaned but not decoded, as place.text describes the module's texts and not the file name.
  std::string file = PrintableText(place.file, std::strlen(place.file), false);
  std::fprintf(out, "\nFile:        %s", file.c_str());
  if (place.count > 1) std::fprintf(out, " (%d of %d)", place.index, place.count);
  std::string title = SongTitle(song, place.text);
  // XM's comes from the file.
  const char* formatName = song.GetFormatName();
  const std::string longName =
      formatName ? ModuleText(formatName, std::strlen(formatName), false, place.text) : "";
  std::fprintf(out, "\nFormat:      %s%s%s%s\n", place.format, longName.empty() ? "" : " (",
               longName.c_str(), longName.empty() ? "" : ")");
  std::fprintf(out, "Title:       %s\n", title.c_str());
  PrintChannels(out, song);
  std::fprintf(out, "Positions:   %d\n", song.GetNumPositions());
  std::fprintf(out, "Patterns:    %d\n", song.GetNumPatterns());
  std::fprintf(out, "Instruments: %d\n", song.GetNumInstruments());
  std::fprintf(out, "Samples:     %d\n", song.GetNumSamples());
  std::fprintf(out, "Duration:    %s\n", FormatDuration(durationTenths).c_str());
  if (subsongs) {
    std::fprintf(out, "Subsongs:    %zu\n", subsongs->size());
    // Numbered from 0, the same numbers SelectSubsong takes.
    if (subsongs->size() > 1)
      for (size_t i = 0; i < subsongs->size(); ++i)
        std::fprintf(out, "  %3zu  %s from position %d\n", i,
                     FormatDuration((*subsongs)[i].tenths).c_str(), (*subsongs)[i].start);
  }
  if (!verbose) return;
  PrintNames(out, "Samples", song.GetNumSamples(), &QMODULE::CopySampleName, song, place.text);
  PrintNames(out, "Instruments", song.GetNumInstruments(), &QMODULE::CopyInstrumentName, song,
             place.text);
  PrintMessage(out, song, place.text);
}

std::vector<std::string> SongInfoLines(QMODULE& song, const SongPlace& place, int durationTenths,
                                       bool verbose) {
  std::vector<std::string> lines;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  if (!out) return lines;
  PrintSongInfo(out, song, place, durationTenths, verbose);
  // The buffer and its size are final only once the stream is closed, and the buffer is then the
  // caller's to free.
  std::fclose(out);
  std::string line;
  // The information starts with a blank line, to stand apart from what is above it.
  for (size_t i = 1; i < size; ++i) {
    if (text[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  std::free(text);
  return lines;
}
