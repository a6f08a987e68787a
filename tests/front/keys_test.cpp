/*
 * Feeds byte strings to a KeyDecoder one byte at a time and compares the commands that come out
 * with a table. An escape sequence spans several calls, so the decoder has to remember what it has
 * read so far. Bytes that yield kNone leave no trace in the result: a case pins the order of the
 * commands, not the byte each one came on.
 */
#include "front/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<KeyCommand> Decode(const std::string& bytes) {
  // A new decoder for each string, so a sequence left unfinished in one case cannot swallow the
  // first bytes of the next.
  KeyDecoder decoder;
  std::vector<KeyCommand> commands;
  for (char byte : bytes) {
    KeyCommand command = decoder.Feed(static_cast<unsigned char>(byte));
    if (command != KeyCommand::kNone) commands.push_back(command);
  }
  return commands;
}

TEST(KeyDecoder, KeysAndEscapeSequences) {
  using K = KeyCommand;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<KeyCommand> commands;
  };
  // The q after some sequences shows that decoding resumes at the right byte: a sequence read too
  // far would lose its kQuit.
  const Case cases[] = {
      {"Enter as line feed and as return, q", "\n\rq", {K::kQuit, K::kQuit, K::kQuit}},
      {"space, n, p, >, <, h, ?",
       " np><h?",
       {K::kPause, K::kNextPosition, K::kPrevPosition, K::kNextFile, K::kPrevFile, K::kHelp,
        K::kHelp}},
      {"arrows, normal and application mode",
       "\x1b[C\x1b[D\x1bOC\x1bOD",
       {K::kNextPosition, K::kPrevPosition, K::kNextPosition, K::kPrevPosition}},
      {"up, down, page up, page down, normal and application mode",
       "\x1b[A\x1b[B\x1bOA\x1bOB\x1b[5~\x1b[6~",
       {K::kSeekOn, K::kSeekBack, K::kSeekOn, K::kSeekBack, K::kSeekFarOn, K::kSeekFarBack}},
      // Only the first number names a page key: 5 and 6 as modifiers do not.
      {"a modified page key, and modifiers that are no page key",
       "\x1b[6;2~\x1b[1;5~\x1b[1;6~\x1b[56~",
       {K::kSeekFarBack}},
      {"volume keys", "+=-", {K::kVolumeUp, K::kVolumeUp, K::kVolumeDown}},
      // The letters inside a sequence are not keys of their own.
      {"other sequences are swallowed whole", "\x1b[3~\x1b[2~\x1b[1;5Hq", {K::kQuit}},
      {"a modified arrow is still an arrow",
       "\x1b[1;2C\x1b[1;5B",
       {K::kNextPosition, K::kSeekBack}},
      {"an escape alone drops only the next byte", "\x1bxq", {K::kQuit}},
      {"unbound keys do nothing", "azZ09\x7f", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.commands) << c.what;
}

}  // namespace
