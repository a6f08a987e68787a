/*
 * Serves bytes from a block the caller must keep alive while the stream is in use. The position
 * stays between the start and the end, whatever is sought or read.
 */
#include "input/qinput_memory.h"

#include "input/fatal.h"

QINPUT_MEMORY::QINPUT_MEMORY(const void* pointer, std::size_t size) {
  if (!pointer) Fatal("NULL memory pointer passed to QINPUT_MEMORY");
  start_ = current_ = static_cast<const unsigned char*>(pointer);
  end_ = start_ + size;
}

int QINPUT_MEMORY::Eof() { return current_ >= end_; }

void QINPUT_MEMORY::Seek(int offset, int whence) {
  // Work in offsets so that no pointer outside the block is ever formed.
  const long size = end_ - start_;
  long target;
  switch (whence) {
    case 0: target = offset; break;
    case 1: target = (current_ - start_) + static_cast<long>(offset); break;
    // The offset counts back from the end: 10 in a 100-byte block gives position 90.
    case 2: target = size - static_cast<long>(offset); break;
    default: return;
  }
  if (target > size) target = size;
  else if (target < 0) target = 0;
  current_ = start_ + target;
}

int QINPUT_MEMORY::Tell() { return static_cast<int>(current_ - start_); }

int QINPUT_MEMORY::GetByte() {
  // At the end the position does not advance.
  if (current_ < end_) return *current_++;
  return 0;
}
