// Table blends. The loops compute T[i][j] as Div255(i * j), which equals the table for every
// byte pair, so the compiler can vectorise them; results are exactly the table forms.
#include <algorithm>
#include <cstring>

#include "graphics/clip.h"
#include "graphics/frame_guard.h"
#include "graphics/lookup_tables.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_lock.h"
#include "graphics/source_view.h"

namespace nivar::graphics {

namespace {

constexpr int kChunk = 512;  // pixels per pass of the byte loops
constexpr int kBlock = 16;   // pixels whose mask is tested as one
static_assert(kChunk % kBlock == 0);
enum BlockKind { kClear, kSolid, kMixed };

// floor(x / 255) in 16-bit lanes: every intermediate of x <= 65025 stays below 65536.
inline uint16_t Div255U16(uint16_t x) {
  return static_cast<uint16_t>(static_cast<uint16_t>(x + 1 + (x >> 8)) >> 8);
}

inline uint16_t Mul16(uint8_t a, uint8_t b) {
  return static_cast<uint16_t>(static_cast<uint16_t>(a) * static_cast<uint16_t>(b));
}

// d := T[d][255 - k] + T[s][k] over n bytes.
void BlendBytes(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t* __restrict k,
                int n) {
  for (int i = 0; i < n; ++i) {
    const uint8_t kk = k[i];
    d[i] = static_cast<uint8_t>(Div255U16(Mul16(d[i], static_cast<uint8_t>(255 - kk))) +
                                Div255U16(Mul16(s[i], kk)));
  }
}

// The per-pixel weight of BlendMasked.
uint8_t Weight(uint32_t m, uint32_t alpha) {
  if (alpha == 255) return static_cast<uint8_t>(m);
  return static_cast<uint8_t>(m == 255 ? alpha : (alpha * m) >> 8);
}

}  // namespace

int BlendMasked(Plane& dst, int dx, int dy, int w, int h, const Plane& src, int sx, int sy,
                int alpha) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  Blit b;
  if (!ClipBlit(dst, src, dx, dy, w, h, sx, sy, &b)) return 0;
  SourceView view(dst, src, b, true);
  const Plane& s = view.plane();
  const uint32_t a = static_cast<uint8_t>(alpha);
  uint8_t weights[kChunk * 3];
  for (int j = 0; j < b.y.n; ++j) {
    uint8_t* d = dst.colorBits + ColorOffset(dst, b.x.d, b.y.d + j);
    const uint8_t* p = s.colorBits + ColorOffset(s, b.x.s, b.y.s + j);
    const uint8_t* m = s.maskBits ? s.maskBits + MaskOffset(s, b.x.s, b.y.s + j) : nullptr;
    if (m == nullptr && a == 255) {
      std::memmove(d, p, size_t(b.x.n) * 3);
      continue;
    }
    // Pictures are mostly clear or solid: clear blocks are skipped, solid ones copied, and runs
    // of the others blended together.
    const int n = b.x.n;
    auto kindOf = [&](int at, int len) {
      if (m == nullptr) return a == 255 ? kSolid : kMixed;
      unsigned any = 0, all = 255;
      for (int t = 0; t < len; ++t) {
        any |= m[at + t];
        all &= m[at + t];
      }
      if (any == 0) return kClear;
      return (all == 255 && a == 255) ? kSolid : kMixed;
    };
    int i = 0;
    while (i < n) {
      const int len = std::min(kBlock, n - i);
      const BlockKind kind = kindOf(i, len);
      if (kind != kMixed) {
        if (kind == kSolid) std::memmove(d + 3 * i, p + 3 * i, size_t(len) * 3);
        i += len;
        continue;
      }
      int e = i + len;
      while (e < n && e - i < kChunk && kindOf(e, std::min(kBlock, n - e)) == kMixed)
        e += std::min(kBlock, n - e);
      for (int t = i; t < e; ++t) {
        const uint8_t k = Weight(m ? m[t] : 255u, a);
        uint8_t* wk = weights + 3 * (t - i);
        wk[0] = wk[1] = wk[2] = k;
      }
      BlendBytes(d + 3 * i, p + 3 * i, weights, 3 * (e - i));
      i = e;
    }
  }
  return 1;
}

int CrossFade(Plane& dst, int dx, int dy, const Plane& srcA, int ax, int ay, int w, int h,
              const Plane& srcB, int bx, int by, int alpha) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  Blit ba;
  if (!ClipBlit(dst, srcA, dx, dy, w, h, ax, ay, &ba)) return 0;
  Blit bb;
  if (!ClipBlit(dst, srcB, ba.x.d, ba.y.d, ba.x.n, ba.y.n, bx + (ba.x.d - dx), by + (ba.y.d - dy),
                &bb))
    return 0;
  ba.x = Span{bb.x.d, ax + (bb.x.d - dx), bb.x.n};
  ba.y = Span{bb.y.d, ay + (bb.y.d - dy), bb.y.n};
  SourceView viewA(dst, srcA, ba, true);
  SourceView viewB(dst, srcB, bb, true);
  const Plane& pa = viewA.plane();
  const Plane& pb = viewB.plane();
  const uint32_t A = static_cast<uint8_t>(alpha);
  const int n = bb.x.n * 3;
  for (int j = 0; j < bb.y.n; ++j) {
    uint8_t* d = dst.colorBits + ColorOffset(dst, bb.x.d, bb.y.d + j);
    const uint8_t* a = pa.colorBits + ColorOffset(pa, ba.x.s, ba.y.s + j);
    const uint8_t* q = pb.colorBits + ColorOffset(pb, bb.x.s, bb.y.s + j);
    for (int i = 0; i < n; ++i)
      d[i] = static_cast<uint8_t>(Div255U16(Mul16(q[i], static_cast<uint8_t>(A))) +
                                  Div255U16(Mul16(a[i], static_cast<uint8_t>(255 - A))));
  }
  return 1;
}

int AddBrightness(Plane& dst, const Plane& src, int x, int y, int w, int h, int v) {
  if (v == 0) return CopyRect(dst, x, y, w, h, src, x, y, 0);
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  Blit b;
  if (!ClipBlit(dst, src, x, y, w, h, x, y, &b)) return 0;
  SourceView view(dst, src, b, true);
  const Plane& s = view.plane();
  const int add = std::clamp(v, -255, 255);
  const int n = b.x.n * 3;
  for (int j = 0; j < b.y.n; ++j) {
    uint8_t* d = dst.colorBits + ColorOffset(dst, b.x.d, b.y.d + j);
    const uint8_t* p = s.colorBits + ColorOffset(s, b.x.s, b.y.s + j);
    for (int i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(std::clamp(p[i] + add, 0, 255));
  }
  return 1;
}

int AdjustMask(Plane& dst, const Plane& src, int x, int y, int w, int h, int v, int f) {
  if (f < 1 || f > 256) return 0;
  FrameGuard frame;
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  if (dst.maskBits == nullptr || src.maskBits == nullptr || dst.MaskFlg == kMaskBackBuffer)
    return 0;
  Blit b;
  if (!ClipBlit(dst, src, x, y, w, h, x, y, &b)) return 0;
  const int groups = b.x.n / 8 * 8;
  if (groups == 0) return 0;
  SourceView view(dst, src, b, true);
  const Plane& s = view.plane();
  const int64_t g = 256 / f;
  for (int j = 0; j < b.y.n; ++j) {
    uint8_t* d = dst.maskBits + MaskOffset(dst, b.x.d, b.y.d + j);
    const uint8_t* m = s.maskBits + MaskOffset(s, b.x.s, b.y.s + j);
    for (int i = 0; i < groups; ++i) {
      const int64_t base = v >= 0 ? int64_t{m[i]} + v : std::max<int64_t>(0, int64_t{m[i]} + v);
      const int64_t p = (base * g) & 0xFFFF;
      d[i] = p >= 32768 ? 0 : static_cast<uint8_t>(std::min<int64_t>(255, p));
    }
  }
  return 1;
}

}  // namespace nivar::graphics
