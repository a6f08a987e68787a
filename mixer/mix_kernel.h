// The inner loops of voice mixing. A run is a stretch of frames that crosses
// no loop point, sample end or ramp end, so the kernels have no decisions to
// make per frame: each variant (sample width, interpolation, filter, ramp,
// stereo) is its own instantiation, picked once per run from a table.
//
// Every instruction set has a table of all variants with the same output
// bits; the scalar one is the reference the others are tested against.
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

// A filtered run can also be mixed in two halves, so that the filters of
// several voices run side by side in between: the fetch writes the run's values,
// unfiltered, to run.scratch; the add mixes filtered values from there into
// run.output with the voice's gains and ramp, as the whole kernel would.
// Each is indexed by the same KERNEL_* bits and ignores those it has no use
// for (the fetch: filter, ramp and stereo; the add: width, interpolation
// and filter).
enum KERNEL_PART : unsigned {
  KERNEL_WHOLE,
  KERNEL_FETCH,
  KERNEL_ADD,
  KERNEL_PARTS,
};

enum KERNEL_SET : unsigned {
  KERNEL_SET_SCALAR,
  KERNEL_SET_SSE2,
  KERNEL_SET_AVX2,
  KERNEL_SETS,
};

// Zeroed bytes after the guard samples of every sample slot. The vector
// kernels read whole 16-byte windows (and 4-byte pairs of 8-bit data) from
// any frame up to the last guard sample but one; only the guard samples
// ever reach the output.
constexpr uint32_t kSlotPaddingBytes = 16;

// The kernel for a combination of KERNEL_* bits, from the fastest set this
// CPU runs (chosen at the first call) or the one UseKernelSet chose.
MixKernel SelectMixKernel(unsigned variant, KERNEL_PART part = KERNEL_WHOLE);

// Makes every mixer of the process use this set from now on, for
// comparisons and benchmarks; false (and no change) when it is missing.
bool UseKernelSet(KERNEL_SET set);

// All variants of one instruction set, or null when this build or this CPU
// does not have it.
const MixKernel* MixKernelTable(KERNEL_SET set, KERNEL_PART part = KERNEL_WHOLE);
const char* KernelSetName(KERNEL_SET set);
KERNEL_SET FastestKernelSet();

// The scalar reference, which the vector kernels also fall back on for runs
// their 32-bit positions cannot hold.
const MixKernel* ScalarMixKernels(KERNEL_PART part = KERNEL_WHOLE);
