// Clipping of copy rectangles against both planes.
#pragma once

#include "graphics/plane.h"

namespace nivar::graphics {

// One axis of a copy: destination start, source start, length.
struct Span {
  int d, s, n;
};

// Cuts the span to [0, dstLimit) and [0, srcLimit), moving both starts by the same amount;
// false when nothing is left.
bool ClipSpan(Span& a, int dstLimit, int srcLimit);

struct Blit {
  Span x, y;
};

// The rectangle (dx, dy, w, h) from (sx, sy), cut to both planes' current sizes. A rectangle
// starting left of or above the destination moves its source by the same amount. A mirrored copy
// clips the same way and reverses the order within what is left.
bool ClipBlit(const Plane& dst, const Plane& src, int dx, int dy, int w, int h, int sx, int sy,
              Blit* out);

// A rectangle cut to one plane.
struct Area {
  int x, y, w, h;
};
bool ClipArea(const Plane& p, int x, int y, int w, int h, Area* out);

}  // namespace nivar::graphics
