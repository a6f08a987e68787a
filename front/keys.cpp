/*
 * Decodes typed bytes with a three-state machine that carries an unfinished escape sequence from
 * one Feed call to the next. Plain bytes map straight to commands.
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
    " h, ?          list the keys\n";

KeyCommand KeyDecoder::Feed(unsigned char byte) {
  switch (state_) {
    case State::kEscape:
      // A byte after ESC that opens no sequence is swallowed: ESC followed by q does not quit.
      state_ = (byte == '[' || byte == 'O') ? State::kSequence : State::kPlain;
      return KeyCommand::kNone;
    case State::kSequence:
      // Parameters (digits, ';') may come before the final letter.
      if ((byte >= '0' && byte <= '9') || byte == ';') return KeyCommand::kNone;
      // Any other byte ends the sequence, known or not. ESC [ 1 ; 5 C skips its parameters and
      // still gives the next position.
      state_ = State::kPlain;
      if (byte == 'C') return KeyCommand::kNextPosition;
      if (byte == 'D') return KeyCommand::kPrevPosition;
      return KeyCommand::kNone;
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
    default: return KeyCommand::kNone;
  }
}
