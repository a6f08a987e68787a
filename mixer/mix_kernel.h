// The inner loops of voice mixing. A run is a stretch of frames that crosses
// no loop point, sample end or ramp end, so the kernels have no decisions to
// make per frame: each variant (sample width, interpolation, filter, ramp,
// stereo) is its own instantiation, picked once per run from a table.
#pragma once

#include <cstdint>

#include "mixer/qdriver_mixer.h"

struct MIX_RUN {
  const void* data;   // sample data at the whole frame of the run's first position
  uint32_t fraction;  // 14-bit fraction of that position
  int64_t step;       // frames per output frame in 18.14 fixed point, negative backwards
  uint32_t frames;
  float* scratch;     // room for `frames` fetched values
  float* output;      // mix buffer at the run's first frame
};

// Fetches, filters and adds one run into the mix buffer, updating the
// voice's ramp gains and filter history.
using MixKernel = void (*)(const MIX_RUN& run, MIXER_VOICE& voice);

enum : unsigned {
  KERNEL_16BIT = 1,
  KERNEL_INTERPOLATE = 2,
  KERNEL_FILTER = 4,
  KERNEL_RAMP = 8,
  KERNEL_STEREO = 16,
  KERNEL_VARIANTS = 32,
};

// The kernel for a combination of KERNEL_* bits.
MixKernel SelectMixKernel(unsigned variant);
