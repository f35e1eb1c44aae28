// Which row kernels the pixel operations run: the widest set the processor has, chosen once.
#pragma once

#include "graphics/pixel_kernels.h"

namespace nivar::graphics {

// The set the processor runs best; asks the processor on the first call only.
const PixelKernels& BestKernels();

// The set the pixel operations use now: BestKernels() unless a test chose another.
const PixelKernels& Kernels();

// Null when this build or this processor cannot run `path`.
const PixelKernels* KernelsFor(SimdPath path);

// Test-only: every later pixel operation runs on `path`. False, and nothing changed, when it is
// not available here.
bool ForceSimdPathForTesting(SimdPath path);

}  // namespace nivar::graphics
