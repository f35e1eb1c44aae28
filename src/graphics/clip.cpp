#include "graphics/clip.h"

#include <algorithm>

namespace nivar::graphics {

namespace {

// Removes `front` positions from the start and `back` from the end of the destination range.
void CutDst(Span& a, int front, int back, bool mirror) {
  a.d += front;
  a.s += mirror ? back : front;
  a.n -= front + back;
}

}  // namespace

bool ClipSpan(Span& a, int dstLimit, int srcLimit, bool mirror) {
  if (a.n <= 0 || dstLimit <= 0 || srcLimit <= 0) return false;
  // Work in 64 bits: scripts can pass positions near the int range.
  const long long d = a.d, s = a.s, n = a.n;
  long long dFront = std::max(0LL, -d), dBack = std::max(0LL, d + n - dstLimit);
  long long sFront = std::max(0LL, -s), sBack = std::max(0LL, s + n - srcLimit);
  if (dFront + dBack >= n || sFront + sBack >= n) return false;
  // Source cuts expressed on the destination side.
  const long long front = std::max(dFront, mirror ? sBack : sFront);
  const long long back = std::max(dBack, mirror ? sFront : sBack);
  if (front + back >= n) return false;
  CutDst(a, static_cast<int>(front), static_cast<int>(back), mirror);
  return true;
}

bool ClipBlit(const Plane& dst, const Plane& src, int dx, int dy, int w, int h, int sx, int sy,
              Blit* out, bool mirrorX, bool mirrorY) {
  out->x = Span{dx, sx, w};
  out->y = Span{dy, sy, h};
  return ClipSpan(out->x, PlaneWidth(dst), PlaneWidth(src), mirrorX) &&
         ClipSpan(out->y, PlaneHeight(dst), PlaneHeight(src), mirrorY);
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
