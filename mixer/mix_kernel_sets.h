// The per-instruction-set kernel tables, for the dispatcher only.
#pragma once

#include "mixer/mix_kernel.h"

#if defined(__x86_64__) && defined(__SSE2__)
#define TARVEX_X86_KERNELS 1
const MixKernel* Sse2MixKernels(KERNEL_PART part);
// Only to be called on a CPU that has AVX2.
const MixKernel* Avx2MixKernels(KERNEL_PART part);
#else
#define TARVEX_X86_KERNELS 0
#endif
