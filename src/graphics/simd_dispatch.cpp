/*
 * Picks the row-kernel set in order: AVX2 when this build has it and the processor reports it,
 * then SSE2 when built, then the table kernels. BestKernels fixes that choice on first use, while
 * Kernels returns whatever set the graphics state holds, which ForceSimdPathForTesting can
 * replace.
 */
#include "graphics/simd_dispatch.h"

#include "graphics/graphics_state.h"

namespace nivar::graphics {

namespace {

bool ProcessorHasAvx2() {
#if defined(__x86_64__)
  __builtin_cpu_init();  // the first call may come from a static constructor
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

const PixelKernels& Detect() {
  if (const PixelKernels* k = Avx2Kernels(); k != nullptr && ProcessorHasAvx2()) return *k;
  if (const PixelKernels* k = Sse2Kernels(); k != nullptr) return *k;
  return TableKernels();
}

}  // namespace

const PixelKernels& BestKernels() {
  // A function-local static, so Detect and the processor query run once; every later call returns
  // the same set.
  static const PixelKernels& best = Detect();
  return best;
}

const PixelKernels& Kernels() {
  return *Graphics().kernels;
}

const PixelKernels* KernelsFor(SimdPath path) {
  switch (path) {
    case SimdPath::kTable:
      return &TableKernels();
    case SimdPath::kSse2:
      return Sse2Kernels();
    case SimdPath::kAvx2:
      return ProcessorHasAvx2() ? Avx2Kernels() : nullptr;
  }
  return nullptr;
}

bool ForceSimdPathForTesting(SimdPath path) {
  const PixelKernels* k = KernelsFor(path);
  if (k == nullptr) return false;
  Graphics().kernels = k;
  return true;
}

}  // namespace nivar::graphics
