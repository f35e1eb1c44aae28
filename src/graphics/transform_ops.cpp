// Scaling and rotation: destination-driven sampling, so every destination pixel is visited once
// and clipping never moves the sampling grid.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/clip.h"
#include "graphics/lookup_tables.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_lock.h"
#include "graphics/source_view.h"

namespace nivar::graphics {

namespace {

enum class Sample { kMasked, kKeyed, kCopy };

// One destination pixel from source pixel `p` (mask byte `m`).
inline void Put(uint8_t* d, const uint8_t* p, uint32_t m, uint32_t alpha, Sample mode) {
  switch (mode) {
    case Sample::kCopy:
      std::memcpy(d, p, 3);
      return;
    case Sample::kKeyed:
      // A keyed source pixel is drawn only when its byte 1 is nonzero; all three bytes are then
      // copied.
      if (p[1] != 0) std::memcpy(d, p, 3);
      return;
    case Sample::kMasked: {
      // Alpha 255 leaves the mask alone and mask 255 leaves alpha alone; otherwise the two are
      // multiplied and shifted. For example, alpha 128 with mask 128 gives k = 64.
      const uint32_t k = alpha == 255 ? m : (m == 255 ? alpha : (alpha * m) >> 8);
      // A weight of 0 leaves the destination untouched.
      if (k == 0) return;
      for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(Div255(d[c] * (255u - k)) + Div255(p[c] * k));
      return;
    }
  }
}

// The whole source, copied aside when it shares memory with the destination.
struct WholeSource {
  // all must stay declared before view, because view's initializer reads it and members initialize
  // in declaration order.
  Blit all;
  SourceView view;
  WholeSource(const Plane& dst, const Plane& src)
      : all{Span{0, 0, PlaneWidth(src)}, Span{0, 0, PlaneHeight(src)}}, view(dst, src, all) {}
};

int Scale(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy, int sw,
          int sh, uint32_t alpha, Sample mode) {
  // Any empty or negative size returns 0 before the lock is taken.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return 0;
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  const int W = PlaneWidth(dst), H = PlaneHeight(dst);
  // x0 .. x1 and y0 .. y1 are the indices into the full dw x dh grid whose destination pixels land
  // inside the plane. For example, dx = -5, dw = 20, W = 10 gives j in 5 .. 9, which writes x 0 ..
  // 4.
  const int64_t x0 = std::max<int64_t>(0, -int64_t{dx});
  const int64_t x1 = std::min<int64_t>(dw, int64_t{W} - dx);
  const int64_t y0 = std::max<int64_t>(0, -int64_t{dy});
  const int64_t y1 = std::min<int64_t>(dh, int64_t{H} - dy);
  if (x0 >= x1 || y0 >= y1) return 0;
  WholeSource whole(dst, src);
  const Plane& s = whole.view.plane();
  const int SW = PlaneWidth(s), SH = PlaneHeight(s);
  // The step is fixed point with 10 fractional bits. For example, sw 100 over dw 200 gives 512, so
  // j = 3 samples sx + 1.
  const int64_t xStep = int64_t{sw} * 1024 / dw;
  const int64_t yStep = int64_t{sh} * 1024 / dh;
  for (int64_t i = y0; i < y1; ++i) {
    // Source rows come from the unclipped index i, so clipping the top does not shift which rows
    // are sampled.
    const int64_t srcY = sy + (i * yStep >> 10);
    // Source positions outside the plane are skipped and leave the destination pixel as it was.
    if (srcY < 0 || srcY >= SH) continue;
    const int py = static_cast<int>(dy + i);
    uint8_t* d = ColorRow(dst, py);
    const uint8_t* p = ColorRow(s, static_cast<int>(srcY));
    // Without a mask, every pixel is treated as mask 255.
    const uint8_t* m = s.maskBits ? MaskRow(s, static_cast<int>(srcY)) : nullptr;
    for (int64_t j = x0; j < x1; ++j) {
      const int64_t srcX = sx + (j * xStep >> 10);
      if (srcX < 0 || srcX >= SW) continue;
      Put(d + 3 * (dx + j), p + 3 * srcX, m ? m[srcX] : 255u, alpha, mode);
    }
  }
  return 1;
}

}  // namespace

int ScaleMasked(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy,
                int sw, int sh, int alpha) {
  // Alpha keeps only its low 8 bits, so 256 becomes 0 and draws nothing in masked mode.
  return Scale(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, static_cast<uint8_t>(alpha),
               Sample::kMasked);
}

int ScaleKeyed(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy, int sw,
               int sh) {
  return Scale(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, 255, Sample::kKeyed);
}

int ScaleCopy(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy, int sw,
              int sh) {
  return Scale(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, 255, Sample::kCopy);
}

void RotationFactors(int angle, int* c, int* s) {
  // The factors are cos and sin scaled by 1024 and truncated toward zero; 90 degrees gives c = 0
  // and s = 1024.
  const double radians = angle * 3.141592654 / 180;
  *c = static_cast<int>(std::cos(radians) * 1024);
  *s = static_cast<int>(std::sin(radians) * 1024);
}

int Rotate(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy, int sw,
           int sh, int cx, int cy, int angle, int alpha, RotateMode mode) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return 0;
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  Area a;
  if (!ClipArea(dst, dx, dy, dw, dh, &a)) return 0;
  WholeSource whole(dst, src);
  const Plane& s = whole.view.plane();
  // The source rectangle is cut to the source plane; samples outside it are skipped.
  const int64_t left = std::max(0, sx), top = std::max(0, sy);
  const int64_t right = std::min<int64_t>(int64_t{sx} + sw, PlaneWidth(s));
  const int64_t bottom = std::min<int64_t>(int64_t{sy} + sh, PlaneHeight(s));
  int c = 0, sn = 0;
  RotationFactors(angle, &c, &sn);
  const Sample sample = mode == RotateMode::kMasked  ? Sample::kMasked
                        : mode == RotateMode::kKeyed ? Sample::kKeyed
                                                     : Sample::kCopy;
  // The pivot is (cx, cy) from the destination rectangle's corner, and the same offset from (sx,
  // sy) in the source.
  const int64_t originX = int64_t{dx} + cx, originY = int64_t{dy} + cy;
  for (int py = a.y; py < a.y + a.h; ++py) {
    uint8_t* d = ColorRow(dst, py);
    const int64_t oy = py - originY;
    for (int px = a.x; px < a.x + a.w; ++px) {
      const int64_t ox = px - originX;
      // Each destination offset is mapped back through the rotation into the source; the shift
      // floors negative results. At angle 0 this gives srcX = sx + cx + ox, an unrotated copy.
      const int64_t srcX = int64_t{sx} + cx + ((ox * c + oy * sn) >> 10);
      const int64_t srcY = int64_t{sy} + cy + ((oy * c - ox * sn) >> 10);
      if (srcX < left || srcX >= right || srcY < top || srcY >= bottom) continue;
      const int ix = static_cast<int>(srcX), iy = static_cast<int>(srcY);
      Put(d + 3 * px, s.colorBits + ColorOffset(s, ix, iy),
          s.maskBits ? s.maskBits[MaskOffset(s, ix, iy)] : 255u, static_cast<uint8_t>(alpha),
          sample);
    }
  }
  return 1;
}

int RotateMasked(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy,
                 int cx, int cy, int angle, int alpha) {
  // The source rectangle is taken to be the same size as the destination rectangle.
  return Rotate(dst, dx, dy, dw, dh, src, sx, sy, dw, dh, cx, cy, angle, alpha,
                RotateMode::kMasked);
}

int RotateKeyed(Plane& dst, int dx, int dy, int dw, int dh, const Plane& src, int sx, int sy,
                int cx, int cy, int angle) {
  return Rotate(dst, dx, dy, dw, dh, src, sx, sy, dw, dh, cx, cy, angle, 255, RotateMode::kKeyed);
}

}  // namespace nivar::graphics
