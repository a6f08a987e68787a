/*
 * Tracks heap blocks through the sanitizer's malloc and free hooks while a region is open. Each
 * allocation goes into a log and a hash table; a free looks its block up in the table and blanks
 * its log entry, and Close walks what is left. Open relies on the previous Close having emptied
 * both.
 */
#include "fuzz/load_region.h"

#include <sanitizer/allocator_interface.h>

#include <cstdlib>

namespace load_region {
namespace {

constexpr std::size_t kLogCapacity = std::size_t{1} << 20;
// At most half the slots can fill, so every probe meets an empty slot and ends.
constexpr std::size_t kTableCapacity = kLogCapacity * 2;  // a power of two

// The blocks in allocation order (null once freed), and an open-addressing
// table from block to its place in the log, with backward-shift deletion.
const void* blockLog[kLogCapacity];
struct Slot {
  const void* block;
  std::size_t logIndex;
};
Slot table[kTableCapacity];
std::size_t logUsed = 0;
bool overflowed = false;

// Other threads see false and leave the unlocked counters and tables alone.
thread_local bool recording = false;
int64_t liveBytes = 0;
int64_t peakBytes = 0;

std::size_t Home(const void* block) {
  return (reinterpret_cast<std::uintptr_t>(block) >> 4) * 0x9E3779B97F4A7C15ull &
         (kTableCapacity - 1);
}

void Insert(const void* block) {
  // Freed blocks keep their log places until Close, so the log fills by allocations made.
  if (logUsed == kLogCapacity) {
    overflowed = true;
    return;
  }
  std::size_t i = Home(block);
  while (table[i].block) i = (i + 1) & (kTableCapacity - 1);
  table[i] = {block, logUsed};
  blockLog[logUsed++] = block;
}

void Erase(const void* block) {
  std::size_t i = Home(block);
  while (table[i].block != block) {
    if (!table[i].block) return;  // allocated before the region opened
    i = (i + 1) & (kTableCapacity - 1);
  }
  blockLog[table[i].logIndex] = nullptr;
  // Shift later entries of the probe run back into the hole.
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & (kTableCapacity - 1); table[j].block;
       j = (j + 1) & (kTableCapacity - 1)) {
    const std::size_t home = Home(table[j].block);
    // An entry may move only if its home is not between the hole and its own slot. With the hole
    // at 5 and an entry at 7, home 4 or 5 moves and home 6 stays. The second case handles a run
    // that wraps past the table's end.
    const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
    if (movable) {
      table[hole] = table[j];
      hole = j;
    }
  }
  table[hole] = {nullptr, 0};
}

void OnMalloc(const volatile void* block, std::size_t size) {
  if (!recording || !block) return;
  liveBytes += static_cast<int64_t>(size);
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  Insert(const_cast<const void*>(block));
}

void OnFree(const volatile void* block) {
  if (!recording || !block) return;
  const void* b = const_cast<const void*>(block);
  liveBytes -= static_cast<int64_t>(__sanitizer_get_allocated_size(b));
  Erase(b);
}

}  // namespace

void Install() { __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree); }

void Open() {
  liveBytes = peakBytes = 0;
  overflowed = false;
  recording = true;
}

void Close(bool release) {
  recording = false;
  for (std::size_t i = 0; i < logUsed; i++) {
    const void* block = blockLog[i];
    if (!block) continue;
    // This empties the table slot even when the block stays with its owner, leaving the table
    // clear for the next region.
    Erase(block);
    if (release && !overflowed) std::free(const_cast<void*>(block));
  }
  logUsed = 0;
}

int64_t PeakBytes() { return peakBytes; }
bool Overflowed() { return overflowed; }

}  // namespace load_region
