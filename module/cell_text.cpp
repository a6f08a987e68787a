/*
 * Each piece is appended through Put, which ends the text with a NUL every time, so it can be read
 * between calls.
 */
#include "module/cell_text.h"

#include <bit>

namespace {
// Indexed, like the signs, by semitone % 12: note 61 gives 1 and octave 5, "C#5".
constexpr char kNoteLetters[] = "CCDDEFFGGAAB";
constexpr char kNoteSigns[] = "-#-#--#-#-#-";
constexpr char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

void CELL_TEXT::Put(char c) {
  // Characters past the 31st are dropped, keeping the last place for the NUL.
  if (length_ < kCapacity - 1) text_[length_++] = c;
  text_[length_] = '\0';
}

CELL_TEXT& CELL_TEXT::Note(int semitones) {
  if (semitones < 0 || semitones >= 120) return Text("???");
  Put(kNoteLetters[semitones % 12]);
  Put(kNoteSigns[semitones % 12]);
  Put(static_cast<char>('0' + semitones / 12));
  return *this;
}

CELL_TEXT& CELL_TEXT::Text(const char* text) {
  while (*text) Put(*text++);
  return *this;
}

CELL_TEXT& CELL_TEXT::Hex(unsigned value, int digits) {
  // Highest digit first; bits above the digits asked for are lost: 0x1A5 in 2 digits gives "A5".
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) Put(kHexDigits[(value >> shift) & 15]);
  return *this;
}

CELL_TEXT& CELL_TEXT::Decimal(unsigned value) {
  if (value > 99) return Text("**");
  Put(static_cast<char>('0' + value / 10));
  Put(static_cast<char>('0' + value % 10));
  return *this;
}

void CELL_TEXT::CopyTo(char* destination, int size) const {
  // Without room for even the NUL, nothing is written.
  if (size <= 0) return;
  int i = 0;
  for (; i < size - 1 && i < length_; ++i) destination[i] = text_[i];
  destination[i] = '\0';
}

int CountChannels(uint64_t mask) { return std::popcount(mask); }
