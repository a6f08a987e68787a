/*
 * Turns terminal input into player commands one byte at a time. The decoder keeps its place
 * between calls, so an escape sequence may arrive split over several reads. Bytes before the
 * sequence's last yield kNone, and the final one is looked up together with the first number
 * gathered on the way.
 */
#include "front/keys.h"

const char* const kKeyHelp =
    "Keys while playing on a terminal:\n"
    " Enter, q      quit\n"
    " space         pause or resume\n"
    " n, right      next order position\n"
    " p, left       previous order position\n"
    " >             next file\n"
    " <             previous file\n"
    " up, down      10 seconds on, back\n"
    " page up, down 1 minute on, back\n"
    " +, -          volume up, down 1.5 dB\n"
    " h, ?          list the keys\n";

namespace {

// The key an escape sequence's final byte and first number name.
KeyCommand SequenceCommand(unsigned char final, int parameter) {
  switch (final) {
    case 'A': return KeyCommand::kSeekOn;
    case 'B': return KeyCommand::kSeekBack;
    case 'C': return KeyCommand::kNextPosition;
    case 'D': return KeyCommand::kPrevPosition;
    case '~':
      if (parameter == 5) return KeyCommand::kSeekFarOn;
      if (parameter == 6) return KeyCommand::kSeekFarBack;
      return KeyCommand::kNone;
    default: return KeyCommand::kNone;
  }
}

}  // namespace

KeyCommand KeyDecoder::Feed(unsigned char byte) {
  switch (state_) {
    case State::kEscape:
      // Whatever byte follows Esc is consumed here: Esc then q yields nothing and does not quit.
      state_ = (byte == '[' || byte == 'O') ? State::kSequence : State::kPlain;
      parameter_ = 0;
      firstNumber_ = true;
      return KeyCommand::kNone;
    case State::kSequence:
      // Parameters (digits, ';') may come before the final letter.
      if (byte >= '0' && byte <= '9') {
        // Growth stops once the number reaches 1000, so a long run of digits cannot overflow. Esc
        // [ 5 ~ gives 5, the far seek on; Esc [ 1 ; 5 C keeps the 1 and still ends as the next
        // position.
        if (firstNumber_ && parameter_ < 1000) parameter_ = parameter_ * 10 + (byte - '0');
        return KeyCommand::kNone;
      }
      if (byte == ';') {
        firstNumber_ = false;
        return KeyCommand::kNone;
      }
      // An unknown final byte ends the sequence too, and is not then read as a plain key.
      state_ = State::kPlain;
      return SequenceCommand(byte, parameter_);
    case State::kPlain: break;
  }
  switch (byte) {
    case 0x1B: state_ = State::kEscape; return KeyCommand::kNone;
    case '\n':
    case '\r':
    case 'q':
    case 'Q': return KeyCommand::kQuit;
    case ' ': return KeyCommand::kPause;
    case 'n': return KeyCommand::kNextPosition;
    case 'p': return KeyCommand::kPrevPosition;
    case '>': return KeyCommand::kNextFile;
    case '<': return KeyCommand::kPrevFile;
    case 'h':
    case '?': return KeyCommand::kHelp;
    case '-': return KeyCommand::kVolumeDown;
    case '+':
    case '=': return KeyCommand::kVolumeUp;
    default: return KeyCommand::kNone;
  }
}
