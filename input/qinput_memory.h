// A stream over a borrowed block of memory; bytes past the end read as 0.
#pragma once

#include <cstddef>

#include "input/qinput.h"

class QINPUT_MEMORY : public QINPUT {
 public:
  QINPUT_MEMORY(const void* pointer, std::size_t size);

  int Eof() override;
  void Seek(int offset, int whence) override;
  int Tell() override;
  int GetByte() override;

 private:
  const unsigned char* start_;
  const unsigned char* end_;
  const unsigned char* current_;
};
