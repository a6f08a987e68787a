// What the keys typed while playing ask for. Bytes arrive one at a time;
// the arrow keys come as escape sequences (ESC [ C, or ESC O C in the
// terminal's application mode).
#pragma once

enum class KeyCommand {
  kNone,
  kQuit,          // Enter, q
  kPause,         // space: pauses and resumes
  kNextPosition,  // n, right arrow
  kPrevPosition,  // p, left arrow
  kNextFile,      // >
  kPrevFile,      // <
  kHelp,          // h, ?
};

class KeyDecoder {
 public:
  // The command a byte completes, or kNone (a byte inside an escape
  // sequence, or a key that means nothing).
  KeyCommand Feed(unsigned char byte);

 private:
  enum class State { kPlain, kEscape, kSequence };
  State state_ = State::kPlain;
};

// The key list shown for h or ? and in --help, one key per line.
extern const char* const kKeyHelp;
