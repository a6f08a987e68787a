// The body every format's fuzz target shares: the input as a memory stream
// through the format's Probe and Create, then a few thousand ticks through
// the real mixer in every mixing mode, within the memory target.
#pragma once

#include <cstddef>
#include <cstdint>

// format: the name in the format registry ("MOD"). The memory target takes
// the format's decode ratio from its robustness cases.
int FuzzModule(const char* format, const uint8_t* data, std::size_t size);
