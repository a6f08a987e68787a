// Streams over stdio files: QINPUT_FP borrows an open file, QINPUT_FN opens
// (and owns) one by name. Both read the same way; GetByte yields -1 at the
// end of the file and after a read error, which also counts as the end.
#pragma once

#include <cstdio>

#include "input/qinput.h"

class QINPUT_FP : public QINPUT {
 public:
  explicit QINPUT_FP(std::FILE* file);

  int Eof() override;
  void Seek(int offset, int whence) override;
  int Tell() override;
  int GetByte() override;
  int Read(void* buffer, int count) override;

 private:
  std::FILE* file_;
};

class QINPUT_FN : public QINPUT {
 public:
  explicit QINPUT_FN(const char* name);
  ~QINPUT_FN();
  QINPUT_FN(const QINPUT_FN&) = delete;
  QINPUT_FN& operator=(const QINPUT_FN&) = delete;

  int Eof() override;
  void Seek(int offset, int whence) override;
  int Tell() override;
  int GetByte() override;
  int Read(void* buffer, int count) override;

 private:
  std::FILE* file_ = nullptr;
};
