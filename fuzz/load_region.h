// LOAD_REGION: the heap blocks allocated while a load runs in a fuzz build.
// A load error unwinds out of the loader there (see fuzz_module.cpp), past
// owners whose destructors never ran; the region frees what they held, so a
// failed load leaks nothing. It also keeps the peak of the bytes in use.
// The hooks that feed it must not allocate, so its tables are fixed arrays.
#pragma once

#include <cstddef>
#include <cstdint>

namespace load_region {

// Installs the allocator hooks; call once, before any region opens.
void Install();
// Starts recording the blocks this thread allocates and frees.
void Open();
// Stops recording. With release, frees every block still live that was
// allocated since Open; otherwise leaves them to their owners.
void Close(bool release);
// Peak of the bytes allocated and not yet freed since Open.
int64_t PeakBytes();
// True if more blocks were live at once than the region can track; it then
// cannot release them.
bool Overflowed();

}  // namespace load_region
