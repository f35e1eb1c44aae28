#include "graphics/quad_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "graphics/clip.h"
#include "graphics/plane_lock.h"
#include "graphics/source_view.h"

namespace nivar::graphics {

namespace {

// Slack at the edges of [0, 1]: rounding must not leave holes along the quadrilateral's sides.
constexpr double kEdge = 1e-9;
// Below this share of the other coefficients the quadratic term is taken as zero.
constexpr double kFlat = 1e-12;

// The current size within the buffers.
bool HoldsSize(const Plane& p) {
  const int w = PlaneWidth(p), h = PlaneHeight(p);
  return p.colorBits != nullptr && w > 0 && h > 0 &&
         uint64_t(uint32_t(w)) * uint64_t(uint32_t(h)) <= PixelCapacity(p);
}

bool IntoUnit(double& t) {
  if (!(t >= -kEdge && t <= 1.0 + kEdge)) return false;  // also refuses NaN
  t = std::clamp(t, 0.0, 1.0);
  return true;
}

// P(u, v) - P0 = u e + v f + u v g, solved for (u, v) given h = P - P0.
struct InverseBilinear {
  double ex, ey, fx, fy, gx, gy;
  double k2;   // cross(g, f): the quadratic coefficient, the same for every pixel
  double kef;  // cross(e, f): the part of the linear coefficient that no pixel changes

  explicit InverseBilinear(const QuadCorners& c)
      : ex(double(c.p[1].x) - c.p[0].x),
        ey(double(c.p[1].y) - c.p[0].y),
        fx(double(c.p[3].x) - c.p[0].x),
        fy(double(c.p[3].y) - c.p[0].y),
        gx(double(c.p[0].x) - c.p[1].x + c.p[2].x - c.p[3].x),
        gy(double(c.p[0].y) - c.p[1].y + c.p[2].y - c.p[3].y),
        k2(gx * fy - gy * fx),
        kef(ex * fy - ey * fx) {}

  // u for a root v, from the coordinate equation with the larger denominator. Where the row at v
  // shrinks to a point (two corners meet), that point takes u = 0 and everything else misses.
  bool Accept(double hx, double hy, double v, double* u, double* vOut) const {
    if (!IntoUnit(v)) return false;
    const double dx = ex + gx * v, dy = ey + gy * v;
    const double rx = hx - fx * v, ry = hy - fy * v;
    double t = 0.0;
    if (dx != 0.0 || dy != 0.0)
      t = std::abs(dx) >= std::abs(dy) ? rx / dx : ry / dy;
    else if (std::abs(rx) + std::abs(ry) > kEdge)
      return false;
    if (!IntoUnit(t)) return false;
    *u = t;
    *vOut = v;
    return true;
  }

  // k2 v^2 + k1 v + k0 = 0 with k1 = kef + cross(h, g), k0 = cross(h, e); the root
  // (-k1 - sqrt(D)) / 2k2 is tried before (-k1 + sqrt(D)) / 2k2.
  bool Find(double hx, double hy, double k1, double k0, double* u, double* v) const {
    if (std::abs(k2) <= kFlat * (std::abs(k1) + std::abs(k0))) {
      if (k1 != 0.0) return Accept(hx, hy, -k0 / k1, u, v);
      // Every v solves 0 = 0 (where the sides of a crossed or flat quadrilateral meet): the first
      // and last rows are the candidates.
      return k0 == 0.0 && (Accept(hx, hy, 0.0, u, v) || Accept(hx, hy, 1.0, u, v));
    }
    const double disc = k1 * k1 - 4.0 * k2 * k0;
    if (!(disc >= 0.0)) return false;
    // The pair q / k2, k0 / q gives both roots without cancellation.
    const double q = -0.5 * (k1 + std::copysign(std::sqrt(disc), k1));
    double first = q / k2, second = k0 / q;
    if (k1 < 0.0) std::swap(first, second);
    return Accept(hx, hy, first, u, v) || Accept(hx, hy, second, u, v);
  }
};

}  // namespace

int MapToQuad(Plane& dst, const QuadCorners& corners, const Plane& src, int srcLeft, int srcTop,
              int srcWidth, int srcHeight, bool withMask) {
  PlaneWriteLock lock;
  if (!lock.MayDraw() || !HoldsSize(dst) || !HoldsSize(src)) return 0;
  const int SW = PlaneWidth(src), SH = PlaneHeight(src);
  const int64_t left = std::max<int64_t>(srcLeft, 0), top = std::max<int64_t>(srcTop, 0);
  const int64_t right = std::min<int64_t>(int64_t{srcLeft} + srcWidth - 1, SW - 1);
  const int64_t bottom = std::min<int64_t>(int64_t{srcTop} + srcHeight - 1, SH - 1);
  if (right < left || bottom < top) return 0;

  int minX = corners.p[0].x, maxX = minX, minY = corners.p[0].y, maxY = minY;
  for (const QuadPoint& c : corners.p) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  minX = std::max(minX, 0);
  minY = std::max(minY, 0);
  maxX = std::min(maxX, PlaneWidth(dst) - 1);
  maxY = std::min(maxY, PlaneHeight(dst) - 1);
  if (minX > maxX || minY > maxY) return 0;

  Blit whole{Span{0, 0, SW}, Span{0, 0, SH}};
  const SourceView view(dst, src, whole);
  const Plane& s = view.plane();
  const bool mask = withMask && s.maskBits != nullptr && dst.maskBits != nullptr;

  const InverseBilinear inv(corners);
  const double x0 = corners.p[0].x, y0 = corners.p[0].y;
  const double spanX = double(right - left), spanY = double(bottom - top);
  for (int y = minY; y <= maxY; ++y) {
    const double hy = y - y0;
    const double k1Row = inv.kef - hy * inv.gx, k0Row = -hy * inv.ex;
    uint8_t* colour = ColorRow(dst, y);
    uint8_t* maskRow = mask ? MaskRow(dst, y) : nullptr;
    for (int x = minX; x <= maxX; ++x) {
      const double hx = x - x0;
      double u = 0, v = 0;
      if (!inv.Find(hx, hy, k1Row + hx * inv.gy, k0Row + hx * inv.ey, &u, &v)) continue;
      const int sx = static_cast<int>(double(left) + u * spanX + 0.5);
      const int sy = static_cast<int>(double(top) + v * spanY + 0.5);
      std::memcpy(colour + 3 * size_t(x), s.colorBits + ColorOffset(s, sx, sy), 3);
      if (maskRow) maskRow[x] = s.maskBits[MaskOffset(s, sx, sy)];
    }
  }
  return 1;
}

}  // namespace nivar::graphics
