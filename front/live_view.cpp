/*
 * Draws a play's state on the terminal by sending just the lines that differ from the last
 * drawing. Show is the entry: it keeps to the interval, takes the alternate screen at the first
 * drawing, gathers the state of song and driver through Read, has it laid out as lines and hands
 * these to Draw. shown_ holds the text now on the screen, so whatever clears the screen empties it
 * too. Open must succeed before the first Show, since it loads the terminal entry and builds the
 * strings Enter and Finish send.
 */
#include "front/live_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "device/qdriver_playback.h"
#include "front/exit_cleanup.h"
#include "front/screen_signals.h"
#include "front/song_info.h"
#include "module/qmodule.h"

namespace {

constexpr double kMinInterval = 0.05;
constexpr double kHelpSeconds = 10.0;
constexpr int kCellTextBytes = 32;

// The monotonic clock does not jump when the system's time is set, so differences between two
// calls can be trusted as intervals.
double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The size comes from the terminal itself, then from its entry, then 80 by 24. A terminal that
// reports 0 columns or rows counts as not knowing its size.
void Size(const TerminfoEntry& entry, int* width, int* height) {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    *width = size.ws_col;
    *height = size.ws_row;
    return;
  }
  *width = entry.sizeColumns > 0 ? entry.sizeColumns : 80;
  *height = entry.sizeLines > 0 ? entry.sizeLines : 24;
}

}  // namespace

bool LiveView::Open() {
  if (!open_) open_ = isatty(STDOUT_FILENO) && LoadTerminfo(STDOUT_FILENO, entry_);
  if (open_) {
    // The cursor is shown again before the screen is left, the reverse of the order in which
    // enter_ changes them.
    leave_ = entry_.showCursor + entry_.leaveScreen;
    enter_ = entry_.enterScreen + entry_.hideCursor;
  }
  return open_;
}

void LiveView::Enter() {
  std::fputs(enter_.c_str(), stdout);
  std::fputs(entry_.clearScreen.c_str(), stdout);
  std::fflush(stdout);
  KeepScreen(leave_.c_str(), enter_.c_str());
  AddExitCleanup(LeaveScreenNow);
  WatchSize(true);
  entered_ = true;
  shown_.clear();
  shownHighlight_ = -1;
}

// Returns at once when the screen is not taken, so the destructor may call this again after a
// song's own Finish.
void LiveView::Finish() {
  if (!entered_) return;
  WatchSize(false);
  RemoveExitCleanup(LeaveScreenNow);
  ForgetScreen();
  std::fputs(leave_.c_str(), stdout);
  // The normal screen keeps where the song got to.
  std::fprintf(stdout, "%s\n", lastStatus_.c_str());
  std::fflush(stdout);
  entered_ = false;
  // A negative time lets the next song's first Show through without waiting; the emptied title
  // makes it read that song's name.
  lastShown_ = -1.0;
  title_.clear();
  help_ = nullptr;
}

// Keeps the pointer, not a copy: the text must last as long as the help is shown. The fresh mark
// spares it from the next drawing, which may be forced by the very key that asked for it.
void LiveView::Interject(const char* text) {
  help_ = text;
  helpFresh_ = true;
  helpUntil_ = Now() + kHelpSeconds;
}

// The result points into information_, meters_ and pattern_, so it holds until the next Read
// changes them.
ViewContent LiveView::Read(QMODULE& song, int elapsedTenths, int durationTenths, bool paused) {
  const int position = song.GetPosition();
  ViewContent content{title_,
                      &information_,
                      {position, song.GetNumPositions(), song.GetPlayingRow(), elapsedTenths,
                       durationTenths, paused},
                      song.GetSpeed(),
                      song.GetTempo(),
                      {0.0f, 0.0f},
                      nullptr,
                      nullptr,
                      help_};
  const float gain = driver_.OutputGain();
  // A factor of 0.5 shows as about -6.0 dB.
  content.gainDecibels = gain == 1.0f ? 0.0 : 20.0 * std::log10(static_cast<double>(gain));
  if (!paused)
    content.levels =
        MeasureOutputLevels(driver_.LastBlock(), driver_.LastBlockFrames(), driver_.modeFlags);
  const int channels = song.GetPatternChannels();
  if (options_.channelMeters) {
    meters_.resize(channels > 0 ? static_cast<std::size_t>(channels) : 0);
    for (int c = 0; c < channels; ++c) {
      const CHANNEL_VIEW view = song.GetChannelView(c);
      int level = 0;
      // A channel may have no voice, or one that has ended: its level then stays 0. The range is
      // tested before the number is used as an index.
      if (view.voice >= 0 && view.voice < kMaxVoices && driver_.Voice(view.voice).active)
        level = driver_.Voice(view.voice).volume;
      meters_[static_cast<std::size_t>(c)] = {view.note, view.instrument, paused ? 0 : level};
    }
    content.channels = &meters_;
  }
  if (options_.patternRows) {
    pattern_.rows = song.GetPatternRows(position);
    pattern_.cursor = song.GetPlayingRow();
    pattern_.channels = channels;
    pattern_.cellWidth = song.GetCellWidth();
    // Holds the song by reference, so it may be called only while the song exists; the position is
    // the one read above, even if the song moves on.
    pattern_.cell = [&song, position](int row, int channel) {
      char text[kCellTextBytes];
      song.GetCellText(position, row, channel, text, sizeof text);
      return std::string(text);
    };
    content.pattern = &pattern_;
  }
  return content;
}

void LiveView::Show(QMODULE& song, int elapsedTenths, int durationTenths, bool paused, bool force) {
  const double now = Now();
  bool whole = TakeRedraw();
  // A forced drawing, a redraw request and the first drawing pass; otherwise one that comes 0.03
  // seconds after the last is skipped.
  if (!force && !whole && lastShown_ >= 0 && now - lastShown_ < kMinInterval) return;
  lastShown_ = now;
  if (!entered_) {
    Enter();
    whole = true;
  }
  if (title_.empty()) {
    char name[64] = {};
    song.CopySongName(name, sizeof name - 1);
    title_ = PrintableText(name, std::strlen(name), false);
    if (title_.empty()) title_ = "(no title)";
  }
  // A key other than the help's takes the help away.
  if (help_ && ((force && !helpFresh_) || now >= helpUntil_)) help_ = nullptr;
  helpFresh_ = false;
  int width = 0;
  int height = 0;
  Size(entry_, &width, &height);
  // Writing the last column would move such a terminal's cursor to the next line, so an 80-column
  // one is laid out as 79.
  if (entry_.wrapsAtLastColumn) --width;
  const ViewContent content = Read(song, elapsedTenths, durationTenths, paused);
  lastStatus_ = ViewStatusLine(content, width);
  lastWidth_ = width;
  Draw(LayOutView(content, width, height), height, whole);
}

void LiveView::Draw(const ViewLines& view, int height, bool whole) {
  output_.clear();
  if (whole) {
    output_ += entry_.clearScreen;
    shown_.clear();
  }
  shown_.resize(static_cast<std::size_t>(height));
  static const std::string kNone;
  for (int i = 0; i < height; ++i) {
    const std::string& line =
        i < static_cast<int>(view.lines.size()) ? view.lines[static_cast<std::size_t>(i)] : kNone;
    const bool lit = i == view.highlight;
    const bool wasLit = i == shownHighlight_;
    std::string& old = shown_[static_cast<std::size_t>(i)];
    // The highlight counts as part of a line: when it moves from row 5 to row 6, both are sent
    // again even if their text is the same.
    if (!whole && line == old && lit == wasLit) continue;
    output_ += MoveCursor(entry_, i, 0);
    if (lit) output_ += entry_.highlight;
    output_ += line;
    if (lit) output_ += entry_.plain;
    // Erases what a longer old line left behind, once the highlight is off.
    output_ += entry_.clearToEnd;
    old = line;
  }
  shownHighlight_ = view.highlight;
  if (output_.empty()) return;
  std::fwrite(output_.data(), 1, output_.size(), stdout);
  std::fflush(stdout);
}
