// What a play with keys shows on the terminal as it goes: the status line,
// or the live view.
#pragma once

class QMODULE;

class PlayDisplay {
 public:
  // Brings the display up to date, at most as often as it redraws unless
  // `force` (after a key) says at once. The elapsed time is what the caller
  // has played of the song.
  virtual void Show(QMODULE& song, int elapsedTenths, int durationTenths, bool paused,
                    bool force) = 0;
  // The song's play has ended: the terminal is left as it was found, and
  // later output starts on a fresh line; the next Show is for a new song.
  virtual void Finish() = 0;
  // Shows a text of several lines (the key help) beside the display.
  virtual void Interject(const char* text) = 0;

 protected:
  PlayDisplay() = default;
  PlayDisplay(const PlayDisplay&) = default;
  PlayDisplay& operator=(const PlayDisplay&) = default;
  ~PlayDisplay() = default;
};
