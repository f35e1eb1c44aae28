/*
 * Two byte copies for the memory speed test. CopyWords moves 4-byte words through a local, then
 * the trailing 0 to 3 bytes. Where SSE2 is available, CopyStreaming aligns the destination,
 * streams 64-byte blocks with non-temporal stores and copies the tail; otherwise it is a plain
 * memcpy and HasVectorCopy reports false.
 */
#include "config/debug_block_copy.h"

#include <cstring>

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#define NIVAR_VECTOR_COPY 1
#endif

namespace nivar::config {

void CopyWords(uint8_t* dst, const uint8_t* src, size_t bytes) {
  const size_t words = bytes / 4;
  // For 10 bytes, words is 2, which covers bytes 0 to 7, and the tail loop copies bytes 8 and 9.
  for (size_t i = 0; i < words; ++i) {
    uint32_t w;
    std::memcpy(&w, src + 4 * i, 4);
    std::memcpy(dst + 4 * i, &w, 4);
  }
  for (size_t i = words * 4; i < bytes; ++i) dst[i] = src[i];
}

#ifdef NIVAR_VECTOR_COPY

bool HasVectorCopy() {
  return true;
}

void CopyStreaming(uint8_t* dst, const uint8_t* src, size_t bytes) {
  // Non-temporal stores need an aligned destination: plain bytes up to the first boundary.
  size_t head = (16 - reinterpret_cast<uintptr_t>(dst) % 16) % 16;
  if (head > bytes) head = bytes;
  std::memcpy(dst, src, head);
  dst += head;
  src += head;
  bytes -= head;
  const size_t blocks = bytes / 64;
  for (size_t b = 0; b < blocks; ++b) {
    const uint8_t* s = src + 64 * b;
    _mm_prefetch(reinterpret_cast<const char*>(s + 1024), _MM_HINT_NTA);
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    const __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
    __m128i* d = reinterpret_cast<__m128i*>(dst + 64 * b);
    _mm_stream_si128(d, x0);
    _mm_stream_si128(d + 1, x1);
    _mm_stream_si128(d + 2, x2);
    _mm_stream_si128(d + 3, x3);
  }
  // The fence orders the streamed stores before the plain tail copy and the return.
  _mm_sfence();
  std::memcpy(dst + 64 * blocks, src + 64 * blocks, bytes - 64 * blocks);
}

#else

bool HasVectorCopy() {
  return false;
}

void CopyStreaming(uint8_t* dst, const uint8_t* src, size_t bytes) {
  std::memcpy(dst, src, bytes);
}

#endif

}  // namespace nivar::config
