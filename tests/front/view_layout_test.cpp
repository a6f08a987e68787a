/*
 * Checks the text view laid out from a ViewContent against exact strings, with ViewStatusLine also
 * tested alone. Small builders supply fixed data, and a null pointer leaves a block out, so a test
 * can isolate one part. Without information lines, the title, status and two output meters take
 * the first four lines, so later blocks start at index 4.
 */
#include "front/view_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Odd entries carry a note and even ones an empty string, to cover both printed forms: entry 1
// holds "C#4", 1 and 16 and is shown as channel 2.
std::vector<ChannelMeter> Meters(int count) {
  std::vector<ChannelMeter> meters;
  for (int i = 0; i < count; ++i) meters.push_back({i % 2 ? "C#4" : "", i, i * 16});
  return meters;
}

// Each cell spells its own row and channel, counted from 0, so the text drawn shows which cell was
// asked for.
PatternWindow Pattern(int cursor) {
  return {64, cursor, 12, 14, [](int row, int channel) {
            return "r" + std::to_string(row) + "c" + std::to_string(channel);
          }};
}

ViewContent Content(const std::vector<ChannelMeter>* meters, const PatternWindow* pattern,
                    const std::vector<std::string>* information = nullptr) {
  // Times are in tenths of a second: 425 prints as 0:42.5 and 1900 as 3:10.0.
  return {"A Title", information, {3, 12, 17, 425, 1900, false}, 6, 125, {1.0f, 0.0f}, meters,
          pattern,   nullptr};
}

void ExpectFits(const ViewLines& view, int width, int height) {
  EXPECT_LE(static_cast<int>(view.lines.size()), height);
  for (const std::string& line : view.lines)
    EXPECT_LE(static_cast<int>(line.size()), width) << line;
}

TEST(ViewLayout, FitsEveryWidthAndHeight) {
  const std::vector<ChannelMeter> meters = Meters(20);
  const PatternWindow pattern = Pattern(30);
  // Wider than every tested width but 200, and more lines than the small heights hold.
  const std::vector<std::string> information(12, std::string(150, 'i'));
  for (int width : {1, 10, 30, 80, 200})
    for (int height : {1, 2, 3, 4, 10, 24, 60}) {
      ExpectFits(LayOutView(Content(&meters, &pattern, &information), width, height), width,
                 height);
      ExpectFits(LayOutView(Content(nullptr, nullptr, &information), width, height), width, height);
    }
}

TEST(ViewLayout, StatusLineDropsWhatDoesNotFit) {
  const ViewContent content = Content(nullptr, nullptr);
  EXPECT_EQ(ViewStatusLine(content, 200),
            "Position 3/12  Row 17  Speed 6  Tempo 125  0:42.5 / 3:10.0");
  // The full line is 58 characters. Without speed and tempo it is 38, which fits 40 but not 30,
  // where the labels go too.
  EXPECT_EQ(ViewStatusLine(content, 40), "Position 3/12  Row 17  0:42.5 / 3:10.0");
  EXPECT_EQ(ViewStatusLine(content, 30), "3/12 17 0:42.5/3:10.0");
  ViewContent paused = content;
  paused.status.paused = true;
  paused.status.row = -1;  // before the first row
  EXPECT_EQ(ViewStatusLine(paused, 30), "3/12 0 0:42.5/3:10.0 paused");
  // The listener's volume where there is room, first to go.
  ViewContent louder = content;
  louder.gainDecibels = -4.5;
  EXPECT_EQ(ViewStatusLine(louder, 200),
            "Position 3/12  Row 17  Speed 6  Tempo 125  0:42.5 / 3:10.0  Gain -4.5 dB");
  EXPECT_EQ(ViewStatusLine(louder, 60),
            "Position 3/12  Row 17  Speed 6  Tempo 125  0:42.5 / 3:10.0");
}

TEST(ViewLayout, OutputMetersAndOrderAt80Columns) {
  const ViewLines view = LayOutView(Content(nullptr, nullptr), 80, 24);
  ASSERT_EQ(view.lines.size(), 4u);
  EXPECT_EQ(view.lines[0], "A Title");
  // The frame "L [" and "]" takes 4 of the 80 columns, leaving 76 for a level of 1.0 to fill.
  EXPECT_EQ(view.lines[2], "L [" + std::string(76, '#') + "]");
  EXPECT_EQ(view.lines[3], "R [" + std::string(76, ' ') + "]");
  EXPECT_EQ(view.highlight, -1);
}

TEST(ViewLayout, ChannelMetersSideBySide) {
  const std::vector<ChannelMeter> meters = Meters(7);
  // 80 columns hold three meters a line, 30 one, 200 seven.
  const std::pair<int, std::size_t> cases[] = {{30, 7}, {80, 3}, {200, 1}};
  for (auto [width, lines] : cases) {
    const ViewLines view = LayOutView(Content(&meters, nullptr), width, 24);
    ASSERT_EQ(view.lines.size(), 4 + lines) << width;
    EXPECT_EQ(view.lines[4].substr(0, 12), " 1 ... .. [ ") << width;
  }
  const ViewLines narrow = LayOutView(Content(&meters, nullptr), 30, 24);
  EXPECT_EQ(narrow.lines[5], " 2 C#4 01 [#                 ]");
}

TEST(ViewLayout, PatternRowsKeepTheCursorInTheMiddle) {
  const PatternWindow pattern = Pattern(30);
  struct Case {
    int width;
    int channels;
  };
  // The counts agree with 4 columns for the row label and 15 per channel: 19 of 30, 79 of 80. At
  // 200 the pattern's 12 channels are the limit, not the width.
  for (const Case c : {Case{30, 1}, Case{80, 5}, Case{200, 12}}) {
    const ViewLines view = LayOutView(Content(nullptr, &pattern), c.width, 24);
    ASSERT_EQ(view.lines.size(), 24u);
    // The header names the channels shown.
    EXPECT_NE(view.lines[4].find("|" + std::to_string(c.channels)), std::string::npos) << c.width;
    EXPECT_EQ(view.lines[4].find("|" + std::to_string(c.channels + 1)), std::string::npos);
    ASSERT_GE(view.highlight, 0);
    EXPECT_EQ(view.lines[static_cast<std::size_t>(view.highlight)].substr(0, 9), " 30>r30c0");
    // Four lines and the channel header come first, leaving 19 of 24 for rows; 9 of them precede
    // the cursor, which lands on index 14.
    EXPECT_EQ(view.highlight, 5 + 19 / 2);
  }
  // At the pattern's start the rows above it are blank.
  const PatternWindow start = Pattern(0);
  const ViewLines view = LayOutView(Content(nullptr, &start), 80, 24);
  EXPECT_EQ(view.lines[5], "");
  EXPECT_EQ(view.lines[static_cast<std::size_t>(view.highlight)].substr(0, 4), "  0>");
}

TEST(ViewLayout, InformationTakesOnlyTheRoomLeft) {
  const std::vector<std::string> information = {"File: x", "Title: y", "Channels: 9 used of 32"};
  const PatternWindow pattern = Pattern(10);
  EXPECT_EQ(LayOutView(Content(nullptr, nullptr, &information), 80, 24).lines[0], "File: x");
  // Beside the pattern rows, which keep half of the height.
  const ViewLines some = LayOutView(Content(nullptr, &pattern, &information), 80, 8);
  // Status and output meters take three lines, so one information line leaves the pattern 4 of 8.
  // At height 6 even one would leave less than half, and the title returns.
  EXPECT_EQ(some.lines[0], "File: x");
  EXPECT_EQ(some.lines[1].substr(0, 8), "Position");
  const ViewLines small = LayOutView(Content(nullptr, &pattern, &information), 80, 6);
  EXPECT_EQ(small.lines[0], "A Title");
}

TEST(ViewLayout, HelpTakesThePlaceOfThePattern) {
  const PatternWindow pattern = Pattern(10);
  ViewContent content = Content(nullptr, &pattern);
  content.help = "Keys:\n  q  quit\n";
  const ViewLines view = LayOutView(content, 80, 24);
  // Four lines plus two of help: the final newline adds no empty line.
  ASSERT_EQ(view.lines.size(), 6u);
  EXPECT_EQ(view.lines[4], "Keys:");
  EXPECT_EQ(view.highlight, -1);
}

}  // namespace
