/*
 * Lays out the live view as plain text lines for a given terminal size. LayOutView fills the
 * height from the top: information or title, the status line, the output meters, then either the
 * help or the channel meters and pattern rows. The count of lines so far decides how much room the
 * next part may take. The helpers build the single lines and use Cut to keep them within the
 * width. No state outlives a call.
 */
#include "front/view_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "front/song_info.h"

namespace {

// Output meters show -48 dB to full scale.
constexpr float kMeterFloorDb = -48.0f;
// A channel meter: "12 C-4 01 [" + bar + "]".
constexpr int kChannelPrefix = 11;
constexpr int kChannelBar = 12;
constexpr int kChannelGap = 2;

// Counts bytes, so each byte is taken as one column; a negative width gives an empty text.
std::string Cut(std::string text, int width) {
  if (width < 0) width = 0;
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
  return text;
}

std::string Bar(float fraction, int width) {
  if (width <= 0) return "";
  // The clamp keeps both counts below from going negative for a peak over full scale or under the
  // floor.
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  const int filled = static_cast<int>(std::lround(fraction * static_cast<float>(width)));
  return std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(width - filled), ' ');
}

// Zero is taken out first, as its logarithm is minus infinity. A peak of 0.5 is about -6 dB, so
// (-6 + 48) / 48 = 0.875; under -48 dB the result is negative and Bar clamps it.
float MeterFraction(float peak) {
  if (peak <= 0.0f) return 0.0f;
  return (20.0f * std::log10(peak) - kMeterFloorDb) / -kMeterFloorDb;
}

std::string OutputMeter(const char* side, float peak, int width) {
  return Cut(std::string(side) + " [" + Bar(MeterFraction(peak), width - 4) + "]", width);
}

std::string ChannelCell(int number, const ChannelMeter& meter, int width) {
  char prefix[32];
  char instrument[4] = "..";
  // Two columns hold 1 to 99; larger numbers show as stars, and 0 keeps the dots.
  if (meter.instrument > 0 && meter.instrument <= 99)
    std::snprintf(instrument, sizeof instrument, "%02d", meter.instrument);
  else if (meter.instrument > 99)
    std::snprintf(instrument, sizeof instrument, "**");
  std::snprintf(prefix, sizeof prefix, "%2d %-3s %s [", number % 100,
                meter.note.empty() ? "..." : meter.note.c_str(), instrument);
  // A width of 25 leaves 25 - 11 - 1 = 13 columns of bar; a width of 12 or less leaves none.
  const int bar = width - kChannelPrefix - 1;
  return Cut(std::string(prefix) + Bar(static_cast<float>(meter.level) / 255.0f, bar) + "]", width);
}

// Channel meters side by side, as many to a line as leave each its bar.
std::vector<std::string> ChannelLines(const std::vector<ChannelMeter>& meters, int width,
                                      int height) {
  std::vector<std::string> lines;
  // The last cell needs no gap after it, hence the gap added to the width: 80 columns give 82 / 26
  // = 3 cells.
  const int across =
      std::max(1, (width + kChannelGap) / (kChannelPrefix + kChannelBar + 1 + kChannelGap));
  // Spare columns widen the bars: (80 - 4) / 3 = 25 for each cell instead of the minimum 24.
  const int cellWidth = std::max(1, (width - kChannelGap * (across - 1)) / across);
  for (std::size_t i = 0; i < meters.size() && static_cast<int>(lines.size()) < height;
       i += static_cast<std::size_t>(across)) {
    std::string line;
    for (int j = 0; j < across && i + static_cast<std::size_t>(j) < meters.size(); ++j) {
      if (j > 0) line += std::string(kChannelGap, ' ');
      line += ChannelCell(static_cast<int>(i) + j + 1, meters[i + static_cast<std::size_t>(j)],
                          cellWidth);
    }
    lines.push_back(Cut(line, width));
  }
  return lines;
}

// A header of channel numbers, then the rows around the one playing, which
// stays in the middle.
std::vector<std::string> PatternLines(const PatternWindow& pattern, int width, int height,
                                      int* cursorLine) {
  std::vector<std::string> lines;
  *cursorLine = -1;
  if (height < 2 || pattern.channels <= 0 || pattern.cellWidth <= 0) return lines;
  // Three columns go to the row number and one to each cell's separator; with cells of 13, 80
  // columns show 77 / 14 = 5 channels.
  const int shown = std::clamp((width - 3) / (pattern.cellWidth + 1), 1, pattern.channels);
  std::string header = "   ";
  for (int c = 0; c < shown; ++c) {
    std::string number = std::to_string(c + 1);
    number.resize(static_cast<std::size_t>(pattern.cellWidth), ' ');
    header += "|" + number;
  }
  lines.push_back(Cut(header, width));
  const int rows = height - 1;
  const int cursor = std::max(pattern.cursor, 0);
  // With 10 rows and the cursor on row 0, top is -5: five empty lines come first, so the playing
  // row keeps its place.
  const int top = cursor - rows / 2;
  for (int i = 0; i < rows; ++i) {
    const int row = top + i;
    if (row < 0 || row >= pattern.rows) {
      lines.emplace_back();
      continue;
    }
    char number[8];
    std::snprintf(number, sizeof number, "%3d", row % 1000);
    std::string line = number;
    for (int c = 0; c < shown; ++c) {
      std::string cell = pattern.cell(row, c);
      cell.resize(static_cast<std::size_t>(pattern.cellWidth), ' ');
      line += (c == 0 && row == cursor ? ">" : "|") + cell;
    }
    // Taken before the push, so it is the index of the line about to be added, header included.
    if (row == cursor) *cursorLine = static_cast<int>(lines.size());
    lines.push_back(Cut(line, width));
  }
  return lines;
}

std::vector<std::string> HelpLines(const char* help, int width, int height) {
  std::vector<std::string> lines;
  std::string line;
  for (const char* p = help; *p && static_cast<int>(lines.size()) < height; ++p) {
    if (*p == '\n') {
      lines.push_back(Cut(line, width));
      line.clear();
    } else {
      line += *p;
    }
  }
  // A last line without a newline still counts.
  if (!line.empty() && static_cast<int>(lines.size()) < height) lines.push_back(Cut(line, width));
  return lines;
}

}  // namespace

// Tries ever shorter forms and returns the first that fits; a song that reports no rows shows row
// 0.
std::string ViewStatusLine(const ViewContent& content, int width) {
  const StatusValues& s = content.status;
  const std::string time =
      FormatDuration(s.elapsedTenths) + " / " + FormatDuration(s.durationTenths);
  const std::string shortTime =
      FormatDuration(s.elapsedTenths) + "/" + FormatDuration(s.durationTenths);
  const std::string paused = s.paused ? "  paused" : "";
  const int row = std::max(s.row, 0);
  char text[160];
  if (content.gainDecibels != 0.0) {
    std::snprintf(text, sizeof text,
                  "Position %d/%d  Row %d  Speed %d  Tempo %d  %s  Gain %+.1f dB%s", s.position,
                  s.positions, row, content.speed, content.tempo, time.c_str(),
                  content.gainDecibels, paused.c_str());
    if (static_cast<int>(std::strlen(text)) <= width) return text;
  }
  std::snprintf(text, sizeof text, "Position %d/%d  Row %d  Speed %d  Tempo %d  %s%s", s.position,
                s.positions, row, content.speed, content.tempo, time.c_str(), paused.c_str());
  if (static_cast<int>(std::strlen(text)) <= width) return text;
  std::snprintf(text, sizeof text, "Position %d/%d  Row %d  %s%s", s.position, s.positions, row,
                time.c_str(), paused.c_str());
  if (static_cast<int>(std::strlen(text)) <= width) return text;
  std::snprintf(text, sizeof text, "%d/%d %d %s%s", s.position, s.positions, row, shortTime.c_str(),
                s.paused ? " paused" : "");
  return Cut(text, width);
}

ViewLines LayOutView(const ViewContent& content, int width, int height) {
  ViewLines view;
  if (width <= 0 || height <= 0) return view;
  std::vector<std::string>& lines = view.lines;
  if (content.information && !content.information->empty()) {
    // What the meters and the pattern would take, so that they keep it.
    int wanted = 3;
    if (content.channels) {
      const int across =
          std::max(1, (width + kChannelGap) / (kChannelPrefix + kChannelBar + 1 + kChannelGap));
      // Rounded up to whole lines, with the same count across as in ChannelLines: 8 channels at 3
      // across need (8 + 2) / 3 = 3.
      wanted += (static_cast<int>(content.channels->size()) + across - 1) / across;
    }
    if (content.pattern) wanted += std::max(height / 2, 2);
    // Can be zero or less; no information is shown then, and the title below may take its place.
    const int room = height - wanted;
    for (int i = 0; i < room && i < static_cast<int>(content.information->size()); ++i)
      lines.push_back(Cut((*content.information)[static_cast<std::size_t>(i)], width));
  }
  if (lines.empty() && height >= 3 + 1) lines.push_back(Cut(content.title, width));
  lines.push_back(ViewStatusLine(content, width));
  if (height >= 3) {
    lines.push_back(OutputMeter("L", content.levels.left, width));
    lines.push_back(OutputMeter("R", content.levels.right, width));
  } else if (height == 2) {
    // On 80 columns: 40 for the left meter, one space, 39 for the right.
    const int half = width / 2;
    lines.push_back(OutputMeter("L", content.levels.left, half) + " " +
                    OutputMeter("R", content.levels.right, width - half - 1));
  }
  int rest = height - static_cast<int>(lines.size());
  if (rest <= 0) return view;
  if (content.help) {
    for (std::string& line : HelpLines(content.help, width, rest)) lines.push_back(line);
    return view;
  }
  if (content.channels) {
    // Beside the pattern rows the meters take at most half of the room.
    const int room = content.pattern ? std::max(1, rest / 2) : rest;
    for (std::string& line : ChannelLines(*content.channels, width, room)) lines.push_back(line);
    rest = height - static_cast<int>(lines.size());
  }
  if (content.pattern) {
    int cursorLine = -1;
    const int first = static_cast<int>(lines.size());
    for (std::string& line : PatternLines(*content.pattern, width, rest, &cursorLine))
      lines.push_back(line);
    // PatternLines counts from its own header, so the lines above it are added; if the playing row
    // was not drawn, the highlight stays -1.
    if (cursorLine >= 0) view.highlight = first + cursorLine;
  }
  return view;
}
