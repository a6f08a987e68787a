// Filtered voices in groups: the filters of a few staged voices run side by
// side (filter_groups.cpp says why), for MixVoices to add in mixing order.
#pragma once

#include "mixer/mix_kernel_sets.h"
#include "mixer/qdriver_mixer.h"

// Groups are of two voices or, with SSE2, of four (two registers of two).
constexpr unsigned kLargestGroup = TARVEX_X86_KERNELS ? 4 : 2;
static_assert(kLargestGroup <= kFilterGroup);

// The chains of a group of two or four stages: side by side as far as all
// of them have values, then each on its own.
void FilterStages(FILTER_STAGE* stages, unsigned count);
