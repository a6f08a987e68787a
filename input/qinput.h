// QINPUT: the byte stream every loader and the sample converter read from.
// Multi-byte numbers honour a per-stream data byte order (big-endian until a
// loader says otherwise); readers report the end of data through their
// result (1 = data left, 0 = at the end) and never fail.
#pragma once

#include <cstdint>

class QINPUT {
 public:
  virtual int Eof() = 0;
  virtual void Seek(int offset, int whence) = 0;
  virtual int Tell() = 0;
  virtual int GetByte() = 0;
  // Reads count bytes; the default fetches them with GetByte one at a time.
  virtual int Read(void* buffer, int count);

  void SetLittleEndian(int flag) { littleEndian_ = flag; }
  int IsLittleEndian() const { return littleEndian_; }
  void Rewind() { Seek(0, 0); }
  // The stream's length in bytes (0 when it cannot be told); the position is
  // kept. Loaders bound every count, length and offset by it before they
  // allocate.
  int Size();

  uint16_t ReadWord();
  uint32_t ReadDword();
  int ReadText(char* buffer, int length);
  int ReadWords(uint16_t* words, int count);
  int ReadDwords(uint32_t* dwords, int count);

  // Signed destinations: the same reads, the values sign-extended.
  int Read(int8_t* buffer, int count) { return Read(static_cast<void*>(buffer), count); }
  int16_t ReadSignedWord() { return static_cast<int16_t>(ReadWord()); }
  int ReadWords(int16_t* words, int count) {
    return ReadWords(reinterpret_cast<uint16_t*>(words), count);
  }
  int ReadDwords(int32_t* dwords, int count) {
    return ReadDwords(reinterpret_cast<uint32_t*>(dwords), count);
  }

  static void SwapWords(uint16_t* words, int count);
  static void SwapDwords(uint32_t* dwords, int count);

 protected:
  QINPUT();
  // Streams are never deleted through the base class.
  ~QINPUT() = default;

 private:
  bool NeedsSwap() const { return (littleEndian_ != 0) != (hostLittleEndian_ != 0); }

  int littleEndian_;
  int hostLittleEndian_;
};
