/*
 * Clips copy rectangles axis by axis. ClipSpan trims a span at both ends until its destination and
 * source ranges fit. ClipBlit and ClipArea build the x and y spans from a rectangle and clip them
 * to the planes' current sizes.
 */
#include "graphics/clip.h"

#include <algorithm>

namespace nivar::graphics {

bool ClipSpan(Span& a, int dstLimit, int srcLimit) {
  if (a.n <= 0 || dstLimit <= 0 || srcLimit <= 0) return false;
  // Work in 64 bits: scripts can pass positions near the int range.
  const long long d = a.d, s = a.s, n = a.n;
  const long long dFront = std::max(0LL, -d), dBack = std::max(0LL, d + n - dstLimit);
  const long long sFront = std::max(0LL, -s), sBack = std::max(0LL, s + n - srcLimit);
  const long long front = std::max(dFront, sFront), back = std::max(dBack, sBack);
  // Example: d -3, s 2, n 10 with limits 5 and 20 gives front 3 and back 2, leaving d 0, s 5, n 5.
  if (front + back >= n) return false;
  a.d += static_cast<int>(front);
  a.s += static_cast<int>(front);
  a.n -= static_cast<int>(front + back);
  return true;
}

bool ClipBlit(const Plane& dst, const Plane& src, int dx, int dy, int w, int h, int sx, int sy,
              Blit* out) {
  out->x = Span{dx, sx, w};
  out->y = Span{dy, sy, h};
  return ClipSpan(out->x, PlaneWidth(dst), PlaneWidth(src)) &&
         ClipSpan(out->y, PlaneHeight(dst), PlaneHeight(src));
}

bool ClipArea(const Plane& p, int x, int y, int w, int h, Area* out) {
  Span sx{x, x, w};
  Span sy{y, y, h};
  if (!ClipSpan(sx, PlaneWidth(p), PlaneWidth(p)) || !ClipSpan(sy, PlaneHeight(p), PlaneHeight(p)))
    return false;
  *out = Area{sx.d, sy.d, sx.n, sy.n};
  return true;
}

}  // namespace nivar::graphics
