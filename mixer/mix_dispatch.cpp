// Picks the kernel table once per run of the program: the widest
// instruction set this CPU has among those the build carries.
#include "mixer/mix_kernel.h"
#include "mixer/mix_kernel_sets.h"

const MixKernel* MixKernelTable(KERNEL_SET set) {
  switch (set) {
    case KERNEL_SET_SCALAR: return ScalarMixKernels();
#if TARVEX_X86_KERNELS
    case KERNEL_SET_SSE2: return Sse2MixKernels();  // the x86-64 baseline
    case KERNEL_SET_AVX2:
      return __builtin_cpu_supports("avx2") ? Avx2MixKernels() : nullptr;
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

const MixKernel* activeKernels = nullptr;

}  // namespace

MixKernel SelectMixKernel(unsigned variant) {
  if (!activeKernels) activeKernels = MixKernelTable(FastestKernelSet());
  return activeKernels[variant % KERNEL_VARIANTS];
}

bool UseKernelSet(KERNEL_SET set) {
  const MixKernel* kernels = MixKernelTable(set);
  if (!kernels) return false;
  activeKernels = kernels;
  return true;
}
