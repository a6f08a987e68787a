#include "module/helpers.h"

#include <cstdint>
#include <cstdlib>

#include "input/fatal.h"

int MulDiv(int a, int b, int c) {
  // A zero divisor has no quotient; a song's values must never stop the player.
  if (c == 0) return 0;
  return static_cast<int>(static_cast<int64_t>(a) * b / c);
}

void* AllocZeroed(std::size_t count, std::size_t size) {
  void* block = std::calloc(count, size);
  if (!block && count && size) Fatal("Out of memory");
  return block;
}

void FreeIfSet(void* block) {
  if (block) std::free(block);
}
