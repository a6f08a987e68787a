// A little-endian byte writer for the test file builders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LittleEndianWriter {
 public:
  std::vector<uint8_t> bytes;

  void Byte(int value) { bytes.push_back(static_cast<uint8_t>(value)); }
  void Word(unsigned value) {
    Byte(value & 0xFF);
    Byte((value >> 8) & 0xFF);
  }
  void Dword(uint32_t value) {
    Word(value & 0xFFFF);
    Word(value >> 16);
  }
  // The text cut or padded with NUL bytes to length.
  void Text(const std::string& text, std::size_t length) {
    for (std::size_t i = 0; i < length; i++) Byte(i < text.size() ? text[i] : 0);
  }
  void Align16() {
    while (bytes.size() % 16) Byte(0);
  }
  void PutWord(std::size_t at, unsigned value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  void PutDword(std::size_t at, uint32_t value) {
    PutWord(at, value & 0xFFFF);
    PutWord(at + 2, value >> 16);
  }
  std::size_t Size() const { return bytes.size(); }
};

// Pattern commands given as letters ('A'..'Z', stored 1..26) or raw numbers.
inline int CommandNumber(int command) { return command >= 'A' ? command - 'A' + 1 : command; }
