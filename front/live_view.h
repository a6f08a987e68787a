// The live view on a terminal: the status line, the output's level meters
// and, as asked, a meter per channel and the pattern rows, drawn on the
// terminal's alternate screen through its terminfo entry, at most 20 times
// a second and only where a line changed. The song and the voices are read
// between the play's slices, never from inside the mix. When the song's
// play ends the normal screen comes back with the last status line on it;
// Ctrl-Z, `fg`, a resize, a signal or an "Error:" exit keep the terminal
// usable (screen_signals.h, exit_cleanup.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "front/play_display.h"
#include "front/terminfo.h"
#include "front/view_layout.h"

class QDRIVER_PLAYBACK;

struct LiveViewOptions {
  bool channelMeters;
  bool patternRows;
};

class LiveView final : public PlayDisplay {
 public:
  LiveView(QDRIVER_PLAYBACK& driver, LiveViewOptions options)
      : driver_(driver), options_(options) {}
  ~LiveView() { Finish(); }
  LiveView(const LiveView&) = delete;
  LiveView& operator=(const LiveView&) = delete;

  // Whether standard output is a terminal whose entry the view can use.
  bool Open();
  // The song information the view shows where it has room, for the next song.
  void KeepInformation(std::vector<std::string> lines) { information_ = std::move(lines); }

  void Show(QMODULE& song, int elapsedTenths, int durationTenths, bool paused, bool force) override;
  void Finish() override;
  // The help stays until the next key, or for ten seconds.
  void Interject(const char* text) override;

 private:
  void Enter();
  ViewContent Read(QMODULE& song, int elapsedTenths, int durationTenths, bool paused);
  void Draw(const ViewLines& view, int height, bool whole);

  QDRIVER_PLAYBACK& driver_;
  LiveViewOptions options_;
  TerminfoEntry entry_;
  std::string leave_;  // what leaves the view's screen, and takes it up again
  std::string enter_;
  bool open_ = false;
  bool entered_ = false;
  double lastShown_ = -1.0;
  std::string title_;
  std::vector<std::string> information_;
  std::string lastStatus_;
  int lastWidth_ = 80;
  std::vector<std::string> shown_;  // the lines on the screen
  int shownHighlight_ = -1;
  const char* help_ = nullptr;
  bool helpFresh_ = false;
  double helpUntil_ = 0.0;
  std::vector<ChannelMeter> meters_;
  PatternWindow pattern_;
  std::string output_;
};
