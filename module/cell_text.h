// The pieces the formats' pattern cell texts are made of, written into a
// fixed buffer that never overflows: note names, hexadecimal and decimal
// fields, and the marks of empty fields.
#pragma once

#include <cstdint>

class CELL_TEXT {
 public:
  // A note counted in semitones from octave 0's C, as "C-4" or "C#4"; an
  // octave past 9 cannot be written in one digit and shows as "???".
  CELL_TEXT& Note(int semitones);
  CELL_TEXT& Text(const char* text);
  CELL_TEXT& Hex(unsigned value, int digits);
  // Two decimal digits, "**" past 99.
  CELL_TEXT& Decimal(unsigned value);
  CELL_TEXT& Char(char c) {
    Put(c);
    return *this;
  }
  CELL_TEXT& Space() { return Char(' '); }
  // The text, NUL ended, cut to size - 1 characters.
  void CopyTo(char* destination, int size) const;
  const char* Get() const { return text_; }

 private:
  void Put(char c);
  static constexpr int kCapacity = 32;
  char text_[kCapacity] = {};
  int length_ = 0;
};

// How many pattern channels a mask of used ones holds.
int CountChannels(uint64_t mask);
