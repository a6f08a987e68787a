// Picks the kernel table once per run of the program: the widest
// instruction set this CPU has among those the build carries.
#include "mixer/mix_kernel.h"
#include "mixer/mix_kernel_sets.h"

const MixKernel* MixKernelTable(KERNEL_SET set, KERNEL_PART part) {
  switch (set) {
    case KERNEL_SET_SCALAR: return ScalarMixKernels(part);
#if TARVEX_X86_KERNELS
    case KERNEL_SET_SSE2: return Sse2MixKernels(part);  // the x86-64 baseline
    case KERNEL_SET_AVX2:
      return __builtin_cpu_supports("avx2") ? Avx2MixKernels(part) : nullptr;
#endif
    default: return nullptr;
  }
}

const char* KernelSetName(KERNEL_SET set) {
  switch (set) {
    case KERNEL_SET_SCALAR: return "scalar";
    case KERNEL_SET_SSE2: return "sse2";
    case KERNEL_SET_AVX2: return "avx2";
    default: return "?";
  }
}

KERNEL_SET FastestKernelSet() {
  for (unsigned set = KERNEL_SETS; set-- > 0;) {
    if (MixKernelTable(static_cast<KERNEL_SET>(set))) return static_cast<KERNEL_SET>(set);
  }
  return KERNEL_SET_SCALAR;
}

namespace {

const MixKernel* activeKernels[KERNEL_PARTS] = {};  // null until the first choice

void Activate(KERNEL_SET set) {
  for (unsigned part = 0; part < KERNEL_PARTS; ++part) {
    activeKernels[part] = MixKernelTable(set, static_cast<KERNEL_PART>(part));
  }
}

}  // namespace

MixKernel SelectMixKernel(unsigned variant, KERNEL_PART part) {
  if (!activeKernels[KERNEL_WHOLE]) Activate(FastestKernelSet());
  return activeKernels[part % KERNEL_PARTS][variant % KERNEL_VARIANTS];
}

bool UseKernelSet(KERNEL_SET set) {
  if (!MixKernelTable(set)) return false;
  Activate(set);
  return true;
}
