// The terminal the keys come from, "/dev/tty", opened without blocking.
//
// Plain: nothing about the terminal is changed; a byte arrives once Enter
// is pressed. Interactive (chosen when standard input is a terminal): the
// terminal is put in non-canonical, no-echo mode so single keys arrive at
// once, and put back on every way out: Close, an "Error:" exit, SIGINT,
// SIGTERM and SIGHUP (which then end the process as they would have).
// SIGTSTP puts it back before the process stops; SIGCONT sets the mode
// again when the process continues in the foreground. On the way out,
// input typed but not read is discarded, so none of it reaches the shell.
#pragma once

class Terminal {
 public:
  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() { Close(); }

  // Opens the terminal; `interactive` asks for the key mode, which is only
  // set when the descriptor is a terminal and the process owns it.
  void Open(bool interactive);
  void Close();

  bool Interactive() const { return interactive_; }
  // One byte if one can be read now, else -1.
  int ReadByte();
  // Waits until a byte can be read or the time is up.
  void WaitForInput(int milliseconds);

 private:
  int descriptor_ = -1;
  bool interactive_ = false;
};
