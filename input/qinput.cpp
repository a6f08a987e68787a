/*
 * Builds numbers, text and the stream's length from the virtual byte and position calls.
 * Multi-byte values are read raw, then swapped in place only where the data's byte order differs
 * from the host's.
 */
#include "input/qinput.h"

#include <cstring>

QINPUT::QINPUT() : littleEndian_(0) {
  const uint16_t probe = 0x0102;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  // A little-endian host stores 0x0102 with the 02 first, so first is 2 there and 1 on a
  // big-endian host.
  hostLittleEndian_ = first != 1;
}

int QINPUT::Read(void* buffer, int count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (int i = 0; i < count; i++) bytes[i] = static_cast<unsigned char>(GetByte());
  return !Eof();
}

int QINPUT::Size() {
  const int position = Tell();
  // Whence 2 counts from the end, as in fseek.
  Seek(0, 2);
  const int size = Tell();
  Seek(position, 0);
  return size > 0 ? size : 0;
}

uint16_t QINPUT::ReadWord() {
  // Starts at zero because a stream may leave bytes it cannot supply unwritten.
  uint16_t word = 0;
  Read(&word, 2);
  if (NeedsSwap()) SwapWords(&word, 1);
  return word;
}

uint32_t QINPUT::ReadDword() {
  uint32_t dword = 0;
  Read(&dword, 4);
  if (NeedsSwap()) SwapDwords(&dword, 1);
  return dword;
}

int QINPUT::ReadText(char* buffer, int length) {
  for (int i = 0; i < length; i++) {
    const char c = static_cast<char>(GetByte());
    // A zero byte would cut the text short, so it becomes a space; the buffer needs length + 1
    // bytes.
    buffer[i] = c == 0 ? ' ' : c;
  }
  buffer[length] = 0;
  return !Eof();
}

int QINPUT::ReadWords(uint16_t* words, int count) {
  Read(words, 2 * count);
  if (NeedsSwap()) SwapWords(words, count);
  return !Eof();
}

int QINPUT::ReadDwords(uint32_t* dwords, int count) {
  Read(dwords, 4 * count);
  if (NeedsSwap()) SwapDwords(dwords, count);
  return !Eof();
}

void QINPUT::SwapWords(uint16_t* words, int count) {
  for (int i = 0; i < count; i++)
    words[i] = static_cast<uint16_t>((words[i] >> 8) | (words[i] << 8));
}

void QINPUT::SwapDwords(uint32_t* dwords, int count) {
  for (int i = 0; i < count; i++) {
    const uint32_t v = dwords[i];
    // 0x11223344 becomes 0x44332211.
    dwords[i] = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  }
}
