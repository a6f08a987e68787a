/*
 * Formats the playback state as one text line and redraws it in place on a stream. Show reads the
 * song, cuts the text to the terminal and stores it; Interject repeats the stored text after its
 * own output. Show sets the shown flag, Finish clears it, and Interject redraws only while it is
 * set.
 */
#include "front/status_line.h"

#include <sys/ioctl.h>

#include <ctime>

#include "front/song_info.h"
#include "module/qmodule.h"

namespace {
constexpr double kMinInterval = 0.1;

double Now() {
  // Monotonic, so setting the system clock cannot stall or hurry the redraws.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
}  // namespace

std::string FormatStatus(const StatusValues& values) {
  char text[128];
  std::snprintf(text, sizeof text, "Position %d/%d  ", values.position, values.positions);
  std::string status = text;
  if (values.row >= 0) {
    std::snprintf(text, sizeof text, "Row %d  ", values.row);
    status += text;
  }
  status += FormatDuration(values.elapsedTenths) + " / " + FormatDuration(values.durationTenths);
  if (values.paused) status += "  paused";
  return status;
}

void StatusLine::Show(QMODULE& song, int elapsedTenths, int durationTenths, bool paused,
                      bool force) {
  if (!out_) return;
  double now = Now();
  // A forced draw restarts the interval too; a negative last time means nothing was drawn yet.
  if (!force && lastShown_ >= 0 && now - lastShown_ < kMinInterval) return;
  lastShown_ = now;
  StatusValues values{song.GetPosition(), song.GetNumPositions(), song.GetPlayingRow(),
                      elapsedTenths, durationTenths, paused};
  last_ = FormatStatus(values);
  // A line that wraps would be rewritten below itself every time.
  winsize size;
  // On 80 columns, a text of 80 or more is cut to 79.
  if (ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 1 &&
      last_.size() >= size.ws_col)
    last_.resize(size.ws_col - 1u);
  // Back to the line's start, the new text, and the rest of the old one cleared.
  std::fprintf(out_, "\r%s\033[K", last_.c_str());
  std::fflush(out_);
  shown_ = true;
}

void StatusLine::Finish() {
  if (!out_ || !shown_) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  shown_ = false;
}

// The text has to bring its own newline, or the status line follows it on the same row.
void StatusLine::Interject(const char* text) {
  if (!out_) return;
  std::fprintf(out_, "\r\033[K%s", text);
  if (shown_) std::fprintf(out_, "%s", last_.c_str());
  std::fflush(out_);
}
