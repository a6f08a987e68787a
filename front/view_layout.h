// The live view's layout: a pure function from what the song and the
// output show now to the lines of a terminal of a given size. Each line
// fits the width; there are never more lines than the height. What does not
// fit goes in this order: the song information (which takes only the room
// the other parts leave), the title, one of the two output meters, the
// channel meters, the pattern rows, the status line last.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "front/output_levels.h"
#include "front/status_line.h"

struct ChannelMeter {
  std::string note;  // empty before the channel's first note
  int instrument;    // 0 none
  int level;         // the voice's volume, 0..255; 0 when it is silent
};

struct PatternWindow {
  int rows;       // of the pattern playing; 0 for none
  int cursor;     // the row playing
  int channels;   // pattern channels the song has
  int cellWidth;  // characters of each cell text
  std::function<std::string(int row, int channel)> cell;
};

struct ViewContent {
  std::string title;                            // shown when there is no information
  const std::vector<std::string>* information;  // the song information, or null
  StatusValues status;                          // its row is shown for every format
  int speed;
  int tempo;
  OutputLevels levels;
  const std::vector<ChannelMeter>* channels;  // null: no channel meters
  const PatternWindow* pattern;               // null: no pattern rows
  const char* help;                           // null, or lines to show for a while
  double gainDecibels = 0.0;                  // the listener's volume; shown unless 0
};

struct ViewLines {
  std::vector<std::string> lines;
  int highlight = -1;  // the line of the row playing, or -1
};

ViewLines LayOutView(const ViewContent& content, int width, int height);

// The status line alone, in its longest form that fits the width (the
// volume, speed and tempo, then the labels are dropped before the line is
// cut).
std::string ViewStatusLine(const ViewContent& content, int width);
