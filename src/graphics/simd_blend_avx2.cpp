// AVX2 row kernels, chosen at run time: 32 pixels a step in 16-bit lanes. Only these functions
// are built for AVX2; the rest of the program stays at the x86-64 baseline. Every kernel clears
// the upper register halves itself before it leaves (the compiler does not on every path): left
// dirty, they slow down all SSE code that runs after, ours and the libraries'.
#include "graphics/pixel_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

namespace nivar::graphics {

namespace {

// Byte shuffles that spread 32 pixel weights over their 96 colour bytes, as 16-bit lanes. The
// colour vector v (32 bytes) is widened in-lane into a low and a high part; lane j of half h of
// part p holds byte 32v + 16h + 8p + j. Vector 0 shuffles weights 0..15 in both halves, vector 1
// weights 0..15 and 16..31, vector 2 weights 16..31 in both.
struct SpreadPatterns {
  alignas(32) uint8_t bytes[6][32];
};

constexpr SpreadPatterns MakeSpreadPatterns() {
  SpreadPatterns p{};
  for (int v = 0; v < 3; ++v)
    for (int part = 0; part < 2; ++part)
      for (int h = 0; h < 2; ++h)
        for (int j = 0; j < 8; ++j) {
          const int pixel = (32 * v + 16 * h + 8 * part + j) / 3;
          const int base = v == 0 ? 0 : v == 2 ? 16 : 16 * h;
          p.bytes[2 * v + part][16 * h + 2 * j] = static_cast<uint8_t>(pixel - base);
          p.bytes[2 * v + part][16 * h + 2 * j + 1] = 0x80;  // a zero high byte
        }
  return p;
}

constexpr SpreadPatterns kSpread = MakeSpreadPatterns();

__attribute__((target("avx2"))) __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) void Store(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

__attribute__((target("avx2"))) __m256i Div255(__m256i x) {
  const __m256i one = _mm256_set1_epi16(1);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)), 8);
}

__attribute__((target("avx2"))) __m256i Mix(__m256i d, __m256i s, __m256i k) {
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), k);
  return _mm256_add_epi16(Div255(_mm256_mullo_epi16(d, inv)), Div255(_mm256_mullo_epi16(s, k)));
}

// Unpacking and packing both work within 128-bit halves, so the byte order comes back whole.
__attribute__((target("avx2"))) __m256i MixBytes(__m256i d, __m256i s, __m256i lo, __m256i hi) {
  const __m256i z = _mm256_setzero_si256();
  return _mm256_packus_epi16(Mix(_mm256_unpacklo_epi8(d, z), _mm256_unpacklo_epi8(s, z), lo),
                             Mix(_mm256_unpackhi_epi8(d, z), _mm256_unpackhi_epi8(s, z), hi));
}

__attribute__((target("avx2"))) __m256i Pattern(int n) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpread.bytes[n]));
}

// 32 pixels with weights k: clear ones left, solid ones copied whole, the rest mixed.
__attribute__((target("avx2"))) void MixPixels(uint8_t* d, const uint8_t* s, __m256i k) {
  const __m256i z = _mm256_setzero_si256();
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(k, z)) == -1) return;
  const __m256i src[3] = {Load(s), Load(s + 32), Load(s + 64)};
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(k, _mm256_set1_epi8(-1))) == -1) {
    for (int v = 0; v < 3; ++v) Store(d + 32 * v, src[v]);
    return;
  }
  const __m256i weights[3] = {_mm256_permute2x128_si256(k, k, 0x00), k,
                              _mm256_permute2x128_si256(k, k, 0x11)};
  for (int v = 0; v < 3; ++v) {
    const __m256i lo = _mm256_shuffle_epi8(weights[v], Pattern(2 * v));
    const __m256i hi = _mm256_shuffle_epi8(weights[v], Pattern(2 * v + 1));
    Store(d + 32 * v, MixBytes(Load(d + 32 * v), src[v], lo, hi));
  }
}

__attribute__((target("avx2"))) __m256i AlphaWeights(__m256i m, __m256i alpha16, __m256i alpha8) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(m, z), alpha16), 8);
  const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(m, z), alpha16), 8);
  const __m256i solid = _mm256_cmpeq_epi8(m, _mm256_set1_epi8(-1));
  return _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), alpha8, solid);
}

__attribute__((target("avx2"))) void BlendRowAvx2(uint8_t* d, const uint8_t* s, const uint8_t* m,
                                                  int pixels, uint8_t alpha) {
  const __m256i alpha16 = _mm256_set1_epi16(alpha);
  const __m256i alpha8 = _mm256_set1_epi8(static_cast<char>(alpha));
  int i = 0;
  for (; i + 32 <= pixels; i += 32) {
    const __m256i mv = Load(m + i);
    MixPixels(d + 3 * i, s + 3 * i, alpha == 255 ? mv : AlphaWeights(mv, alpha16, alpha8));
  }
  _mm256_zeroupper();
  Sse2Kernels()->blend(d + 3 * i, s + 3 * i, m + i, pixels - i, alpha);
}

__attribute__((target("avx2"))) void FadeRowAvx2(uint8_t* d, const uint8_t* a, const uint8_t* b,
                                                 size_t bytes, uint8_t alpha) {
  // T[x][0] = 0 and T[x][255] = x: the ends of a fade are copies.
  if (alpha == 0 || alpha == 255) {
    const uint8_t* from = alpha == 0 ? a : b;
    if (from != d) std::memmove(d, from, bytes);
    return;
  }
  const __m256i k = _mm256_set1_epi16(alpha);
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) Store(d + i, MixBytes(Load(a + i), Load(b + i), k, k));
  _mm256_zeroupper();
  Sse2Kernels()->fade(d + i, a + i, b + i, bytes - i, alpha);
}

__attribute__((target("avx2"))) void MergeRowAvx2(uint8_t* d, uint8_t* dm, const uint8_t* s,
                                                  const uint8_t* sm, int pixels) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi8(-1);
  int i = 0;
  for (; i + 32 <= pixels; i += 32) {
    const __m256i m = sm ? Load(sm + i) : ones;
    const __m256i old = dm ? Load(dm + i) : z;
    // Over a clear destination pixel the source is copied: weight 255 wherever m is not 0.
    const __m256i fresh = _mm256_andnot_si256(_mm256_cmpeq_epi8(m, z), _mm256_cmpeq_epi8(old, z));
    MixPixels(d + 3 * i, s + 3 * i, _mm256_or_si256(m, fresh));
    if (dm) Store(dm + i, _mm256_adds_epu8(old, m));
  }
  _mm256_zeroupper();
  Sse2Kernels()->merge(d + 3 * i, dm ? dm + i : nullptr, s + 3 * i, sm ? sm + i : nullptr,
                       pixels - i);
}

}  // namespace

const PixelKernels* Avx2Kernels() {
  static constexpr PixelKernels kAvx2{SimdPath::kAvx2, BlendRowAvx2, FadeRowAvx2, MergeRowAvx2};
  return &kAvx2;
}

}  // namespace nivar::graphics

#else

namespace nivar::graphics {

const PixelKernels* Avx2Kernels() {
  return nullptr;
}

}  // namespace nivar::graphics

#endif
