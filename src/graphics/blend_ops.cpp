// Table blends; the row kernels of the processor's instruction set do the per-pixel work.
#include <algorithm>
#include <cstring>

#include "graphics/clip.h"
#include "graphics/frame_guard.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_lock.h"
#include "graphics/row_runs.h"
#include "graphics/simd_dispatch.h"
#include "graphics/source_view.h"

namespace nivar::graphics {

// Blends src into dst over the clipped rectangle. With a source mask, the blend kernel gets the
// mask row and alpha. Without one, alpha 255 copies the rows and any other alpha fades dst towards
// src. 0 when drawing is not allowed or clipping leaves nothing.
int BlendMasked(Plane& dst, int dx, int dy, int w, int h, const Plane& src, int sx, int sy,
                int alpha) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  Blit b;
  if (!ClipBlit(dst, src, dx, dy, w, h, sx, sy, &b)) return 0;
  SourceView view(dst, src, b, true);
  const Plane& s = view.plane();
  const uint8_t a = static_cast<uint8_t>(alpha);
  const PixelKernels& k = Kernels();
  // Rows and width come from runs rather than from b: only runs.count rows from runs.first are
  // drawn, each runs.pixels wide.
  const RowRuns runs = RowRunsOf(b.x.n, b.y.n, {&dst, &s});
  const int n = runs.pixels;
  for (int j = runs.first; j < runs.first + runs.count; ++j) {
    uint8_t* d = dst.colorBits + ColorOffset(dst, b.x.d, b.y.d + j);
    const uint8_t* p = s.colorBits + ColorOffset(s, b.x.s, b.y.s + j);
    if (s.maskBits != nullptr) {
      k.blend(d, p, s.maskBits + MaskOffset(s, b.x.s, b.y.s + j), n, a);
    } else if (a == 255) {
      // memmove lets the source rows overlap the destination.
      std::memmove(d, p, size_t(n) * 3);
    } else {
      // Without a mask every pixel weighs alpha: a fade of the destination towards the source.
      k.fade(d, d, p, size_t(n) * 3, a);
    }
  }
  return 1;
}

// Writes a mix of srcA and srcB into dst, where alpha 0 gives srcA and 255 gives srcB. Both
// sources are clipped against dst, the second inside what the first left.
int CrossFade(Plane& dst, int dx, int dy, const Plane& srcA, int ax, int ay, int w, int h,
              const Plane& srcB, int bx, int by, int alpha) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  Blit ba;
  if (!ClipBlit(dst, srcA, dx, dy, w, h, ax, ay, &ba)) return 0;
  Blit bb;
  // srcB's origin shifts by as far as clipping moved the destination. For example, dx = -5 clipped
  // to 0 starts srcB at bx + 5.
  if (!ClipBlit(dst, srcB, ba.x.d, ba.y.d, ba.x.n, ba.y.n, bx + (ba.x.d - dx), by + (ba.y.d - dy),
                &bb))
    return 0;
  // srcA's spans are rebuilt from bb, so both sources cover the same destination pixels after the
  // second clip.
  ba.x = Span{bb.x.d, ax + (bb.x.d - dx), bb.x.n};
  ba.y = Span{bb.y.d, ay + (bb.y.d - dy), bb.y.n};
  SourceView viewA(dst, srcA, ba, true);
  SourceView viewB(dst, srcB, bb, true);
  const Plane& pa = viewA.plane();
  const Plane& pb = viewB.plane();
  const uint8_t A = static_cast<uint8_t>(alpha);
  const PixelKernels& k = Kernels();
  const RowRuns runs = RowRunsOf(bb.x.n, bb.y.n, {&dst, &pa, &pb});
  const size_t n = size_t(runs.pixels) * 3;
  for (int j = runs.first; j < runs.first + runs.count; ++j) {
    uint8_t* d = dst.colorBits + ColorOffset(dst, bb.x.d, bb.y.d + j);
    const uint8_t* a = pa.colorBits + ColorOffset(pa, ba.x.s, ba.y.s + j);
    const uint8_t* q = pb.colorBits + ColorOffset(pb, bb.x.s, bb.y.s + j);
    // T[x][255] = x and T[x][0] = 0: the end levels take one source whole.
    const uint8_t* whole = A == 0 ? a : A == 255 ? q : nullptr;
    if (whole == nullptr) {
      k.fade(d, a, q, n, A);
    } else if (whole != d) {
      std::memmove(d, whole, n);
    }
  }
  return 1;
}

// A v of 0 is a plain copy through CopyRect. Otherwise each colour byte of src gets v added,
// clamped to 0..255, and lands at the same position in dst.
int AddBrightness(Plane& dst, const Plane& src, int x, int y, int w, int h, int v) {
  if (v == 0) return CopyRect(dst, x, y, w, h, src, x, y, 0);
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  Blit b;
  if (!ClipBlit(dst, src, x, y, w, h, x, y, &b)) return 0;
  SourceView view(dst, src, b, true);
  const Plane& s = view.plane();
  // With v within ±255, p[i] + add stays within -255..510 before the per-byte clamp.
  const int add = std::clamp(v, -255, 255);
  const int n = b.x.n * 3;
  for (int j = 0; j < b.y.n; ++j) {
    uint8_t* d = dst.colorBits + ColorOffset(dst, b.x.d, b.y.d + j);
    const uint8_t* p = s.colorBits + ColorOffset(s, b.x.s, b.y.s + j);
    for (int i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(std::clamp(p[i] + add, 0, 255));
  }
  return 1;
}

// Rewrites dst's mask from src's mask: each byte m becomes (m + v) times 256 / f (integer
// division). For example, f 2 and m 100 gives 12800, stored as 255. f 256, m 100 and v 20 give
// 120. f 1 and m 200 give 51200, which is 32768 or more and so stored as 0.
int AdjustMask(Plane& dst, const Plane& src, int x, int y, int w, int h, int v, int f) {
  if (f < 1 || f > 256) return 0;
  FrameGuard frame;
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  // Both planes need masks, and a destination flagged kMaskBackBuffer is refused.
  if (dst.maskBits == nullptr || src.maskBits == nullptr || dst.MaskFlg == kMaskBackBuffer)
    return 0;
  Blit b;
  if (!ClipBlit(dst, src, x, y, w, h, x, y, &b)) return 0;
  // Only a multiple of 8 bytes per row is rewritten: a 13-wide clip rewrites 8, and one narrower
  // than 8 returns 0 unwritten.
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
      // Only the low 16 bits of the product are kept before the 32768 test.
      const int64_t p = (base * g) & 0xFFFF;
      d[i] = p >= 32768 ? 0 : static_cast<uint8_t>(std::min<int64_t>(255, p));
    }
  }
  return 1;
}

}  // namespace nivar::graphics
