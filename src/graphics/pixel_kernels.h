// Row kernels of the blending pixel operations. Each set computes exactly the table forms, with
// T[i][j] = floor(i * j / 255) floored per term; the sets differ only in instruction set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nivar::graphics {

enum class SimdPath : uint8_t { kTable, kSse2, kAvx2 };

// BlendMasked over `pixels` BGR pixels: with k = m for alpha 255, else m = 255 ? alpha :
// floor(alpha * m / 256), each colour byte d := T[d][255 - k] + T[s][k]. `d` and `s` are the same
// pointer or do not overlap.
using BlendRow = void (*)(uint8_t* d, const uint8_t* s, const uint8_t* m, int pixels,
                          uint8_t alpha);
// CrossFade over `bytes` bytes: d := T[b][alpha] + T[a][255 - alpha]. `d` may be `a` or `b`.
using FadeRow = void (*)(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t bytes,
                         uint8_t alpha);
// MergeChild over `pixels` pixels: where m != 0, d := T[d][255 - m] + T[s][m] when m != 255 and
// the destination mask byte is not 0, else d := s; then that mask byte := min(255, old + m). A
// null `dm` reads as 0 and is not written; a null `sm` reads as 255. No buffers overlap.
using MergeRow = void (*)(uint8_t* d, uint8_t* dm, const uint8_t* s, const uint8_t* sm, int pixels);

struct PixelKernels {
  SimdPath path;
  BlendRow blend;
  FadeRow fade;
  MergeRow merge;
};

// The table path: the reference every other set must match, and the path of processors that
// have no other. Vector kernels finish their rows' tails with it.
void BlendRowTable(uint8_t* d, const uint8_t* s, const uint8_t* m, int pixels, uint8_t alpha);
void FadeRowTable(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t bytes, uint8_t alpha);
void MergeRowTable(uint8_t* d, uint8_t* dm, const uint8_t* s, const uint8_t* sm, int pixels);

const PixelKernels& TableKernels();
// Null where this build has no such set (processors other than x86-64).
const PixelKernels* Sse2Kernels();
// Null where this build has no such set; the caller checks that the processor runs AVX2.
const PixelKernels* Avx2Kernels();

}  // namespace nivar::graphics
