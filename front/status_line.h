// The status line shown on a terminal while a song plays, rewritten in place
// at most ten times a second: position/row, elapsed time / duration, and
// "paused".
#pragma once

#include <cstdio>
#include <string>

#include "front/play_display.h"

class QMODULE;

struct StatusValues {
  int position;
  int positions;
  int row;  // negative: the song does not report rows
  int elapsedTenths;   // what has been played
  int durationTenths;  // negative: not known
  bool paused;
};

std::string FormatStatus(const StatusValues& values);

class StatusLine final : public PlayDisplay {
 public:
  // A null stream shows nothing.
  explicit StatusLine(std::FILE* out) : out_(out) {}
  // Redraws the line unless it was drawn less than a tenth of a second ago;
  // `force` redraws at once (after a key). The elapsed time is what the
  // caller has played of the song.
  void Show(QMODULE& song, int elapsedTenths, int durationTenths, bool paused,
            bool force) override;
  // Ends the line, so that later output starts on a fresh one; the next
  // Show is for a new song.
  void Finish() override;
  // Prints text on lines of its own, then the status line again.
  void Interject(const char* text) override;

 private:
  std::FILE* out_;
  double lastShown_ = -1.0;
  bool shown_ = false;
  std::string last_;
};
