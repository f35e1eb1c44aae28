// SSE2 row kernels, the x86-64 baseline: 16 pixels a step in 16-bit lanes, where
// floor(x / 255) = (x + 1 + (x >> 8)) >> 8 holds for every product of two bytes.
#include "graphics/pixel_kernels.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstring>

namespace nivar::graphics {

namespace {

__m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void Store(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

__m128i Div255(__m128i x) {
  const __m128i one = _mm_set1_epi16(1);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// T[d][255 - k] + T[s][k] in 16-bit lanes.
__m128i Mix(__m128i d, __m128i s, __m128i k) {
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), k);
  return _mm_add_epi16(Div255(_mm_mullo_epi16(d, inv)), Div255(_mm_mullo_epi16(s, k)));
}

// 16 bytes at once: lanes widened, mixed with the lane weights lo and hi, packed again.
__m128i MixBytes(__m128i d, __m128i s, __m128i lo, __m128i hi) {
  const __m128i z = _mm_setzero_si128();
  return _mm_packus_epi16(Mix(_mm_unpacklo_epi8(d, z), _mm_unpacklo_epi8(s, z), lo),
                          Mix(_mm_unpackhi_epi8(d, z), _mm_unpackhi_epi8(s, z), hi));
}

// The weights of 8 pixels (16-bit lanes) spread over their 24 colour bytes.
struct Spread {
  __m128i a, b, c;
};

Spread SpreadWeights(__m128i w) {
  const __m128i a = _mm_shuffle_epi32(w, _MM_SHUFFLE(1, 0, 0, 0));
  const __m128i b = _mm_shuffle_epi32(w, _MM_SHUFFLE(2, 2, 1, 1));
  const __m128i c = _mm_shuffle_epi32(w, _MM_SHUFFLE(3, 3, 3, 2));
  return {
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(1, 0, 0, 0)), _MM_SHUFFLE(2, 2, 1, 1)),
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(b, _MM_SHUFFLE(1, 1, 1, 0)), _MM_SHUFFLE(1, 0, 0, 0)),
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(2, 2, 1, 1)),
                          _MM_SHUFFLE(1, 1, 1, 0))};
}

// 16 pixels with weights k: clear ones left, solid ones copied whole, the rest mixed.
void MixPixels(uint8_t* d, const uint8_t* s, __m128i k) {
  const __m128i z = _mm_setzero_si128();
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(k, z)) == 0xFFFF) return;
  const __m128i s0 = Load(s), s1 = Load(s + 16), s2 = Load(s + 32);
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(k, _mm_set1_epi8(-1))) != 0xFFFF) {
    const Spread w0 = SpreadWeights(_mm_unpacklo_epi8(k, z));
    const Spread w1 = SpreadWeights(_mm_unpackhi_epi8(k, z));
    Store(d, MixBytes(Load(d), s0, w0.a, w0.b));
    Store(d + 16, MixBytes(Load(d + 16), s1, w0.c, w1.a));
    Store(d + 32, MixBytes(Load(d + 32), s2, w1.b, w1.c));
    return;
  }
  Store(d, s0);
  Store(d + 16, s1);
  Store(d + 32, s2);
}

// k = m == 255 ? alpha : floor(alpha * m / 256), for alpha below 255.
__m128i AlphaWeights(__m128i m, __m128i alpha16, __m128i alpha8) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(m, z), alpha16), 8);
  const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(m, z), alpha16), 8);
  const __m128i solid = _mm_cmpeq_epi8(m, _mm_set1_epi8(-1));
  return _mm_or_si128(_mm_and_si128(solid, alpha8),
                      _mm_andnot_si128(solid, _mm_packus_epi16(lo, hi)));
}

void BlendRowSse2(uint8_t* d, const uint8_t* s, const uint8_t* m, int pixels, uint8_t alpha) {
  const __m128i alpha16 = _mm_set1_epi16(alpha);
  const __m128i alpha8 = _mm_set1_epi8(static_cast<char>(alpha));
  int i = 0;
  for (; i + 16 <= pixels; i += 16) {
    const __m128i mv = Load(m + i);
    MixPixels(d + 3 * i, s + 3 * i, alpha == 255 ? mv : AlphaWeights(mv, alpha16, alpha8));
  }
  BlendRowTable(d + 3 * i, s + 3 * i, m + i, pixels - i, alpha);
}

void FadeRowSse2(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t bytes, uint8_t alpha) {
  // T[x][0] = 0 and T[x][255] = x: the ends of a fade are copies.
  if (alpha == 0 || alpha == 255) {
    const uint8_t* from = alpha == 0 ? a : b;
    if (from != d) std::memmove(d, from, bytes);
    return;
  }
  const __m128i k = _mm_set1_epi16(alpha);
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) Store(d + i, MixBytes(Load(a + i), Load(b + i), k, k));
  FadeRowTable(d + i, a + i, b + i, bytes - i, alpha);
}

void MergeRowSse2(uint8_t* d, uint8_t* dm, const uint8_t* s, const uint8_t* sm, int pixels) {
  const __m128i z = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi8(-1);
  int i = 0;
  for (; i + 16 <= pixels; i += 16) {
    const __m128i m = sm ? Load(sm + i) : ones;
    const __m128i old = dm ? Load(dm + i) : z;
    // Over a clear destination pixel the source is copied: weight 255 wherever m is not 0.
    const __m128i fresh = _mm_andnot_si128(_mm_cmpeq_epi8(m, z), _mm_cmpeq_epi8(old, z));
    MixPixels(d + 3 * i, s + 3 * i, _mm_or_si128(m, fresh));
    if (dm) Store(dm + i, _mm_adds_epu8(old, m));
  }
  MergeRowTable(d + 3 * i, dm ? dm + i : nullptr, s + 3 * i, sm ? sm + i : nullptr, pixels - i);
}

}  // namespace

const PixelKernels* Sse2Kernels() {
  static constexpr PixelKernels kSse2{SimdPath::kSse2, BlendRowSse2, FadeRowSse2, MergeRowSse2};
  return &kSse2;
}

}  // namespace nivar::graphics

#else

namespace nivar::graphics {

const PixelKernels* Sse2Kernels() {
  return nullptr;
}

}  // namespace nivar::graphics

#endif
