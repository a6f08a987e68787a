// What the keys typed while playing ask for. Bytes arrive one at a time;
// the arrow keys come as escape sequences (ESC [ C, or ESC O C in the
// terminal's application mode), page up and down as ESC [ 5 ~ and ESC [ 6 ~.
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
  kSeekBack,      // down arrow: 10 seconds back
  kSeekOn,        // up arrow: 10 seconds on
  kSeekFarBack,   // page down: a minute back
  kSeekFarOn,     // page up: a minute on
  kVolumeDown,    // -
  kVolumeUp,      // +, =
};

class KeyDecoder {
 public:
  // The command a byte completes, or kNone (a byte inside an escape
  // sequence, or a key that means nothing).
  KeyCommand Feed(unsigned char byte);

 private:
  enum class State { kPlain, kEscape, kSequence };
  State state_ = State::kPlain;
  int parameter_ = 0;  // the sequence's first number (5 and 6 for the page keys)
  bool firstNumber_ = true;
};

// The key list shown for h or ? and in --help, one key per line.
extern const char* const kKeyHelp;
