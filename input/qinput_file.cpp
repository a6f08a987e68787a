#include "input/qinput_file.h"

#include "input/fatal.h"

namespace {

// The operations both file streams share. A read error (a directory, a
// failing device) counts as the end of the stream, so no reader ever uses
// bytes that were not read; unlike the end of the file it stays set.
int FileEof(std::FILE* file) { return std::feof(file) != 0 || std::ferror(file) != 0; }

// The loaders are the stream's only user, on one thread, and the sample
// decoder takes most of a file byte by byte: no lock for each of them.
int FileGetByte(std::FILE* file) { return getc_unlocked(file); }

int FileRead(std::FILE* file, void* buffer, int count) {
  // Bytes the file does not supply stay as they were.
  if (count > 0) std::fread(buffer, 1, static_cast<std::size_t>(count), file);
  return !FileEof(file);
}

}  // namespace

QINPUT_FP::QINPUT_FP(std::FILE* file) : file_(file) {
  if (!file) Fatal("NULL filepointer passed to QINPUT_FP");
}

int QINPUT_FP::Eof() { return FileEof(file_); }
void QINPUT_FP::Seek(int offset, int whence) { std::fseek(file_, offset, whence); }
int QINPUT_FP::Tell() { return static_cast<int>(std::ftell(file_)); }
int QINPUT_FP::GetByte() { return FileGetByte(file_); }
int QINPUT_FP::Read(void* buffer, int count) { return FileRead(file_, buffer, count); }

QINPUT_FN::QINPUT_FN(const char* name) {
  if (!name) Fatal("NULL filename passed to QINPUT_FN");
  file_ = std::fopen(name, "rb");
  if (!file_) Fatal("Can't open file");
}

QINPUT_FN::~QINPUT_FN() {
  if (file_) std::fclose(file_);
}

int QINPUT_FN::Eof() { return FileEof(file_); }
void QINPUT_FN::Seek(int offset, int whence) { std::fseek(file_, offset, whence); }
int QINPUT_FN::Tell() { return static_cast<int>(std::ftell(file_)); }
int QINPUT_FN::GetByte() { return FileGetByte(file_); }
int QINPUT_FN::Read(void* buffer, int count) { return FileRead(file_, buffer, count); }
