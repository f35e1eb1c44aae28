// Fitting a source rectangle into a four-cornered area of a plane: every destination pixel inside
// the corners' bounding box is mapped back through the inverse of the bilinear interpolation of
// the corners and takes the nearest source pixel (no blending).
#pragma once

#include "graphics/plane.h"

namespace nivar::graphics {

// Top-down positions on the destination.
struct QuadPoint {
  int x = 0;
  int y = 0;
};

// The places of the source rectangle's top-left, top-right, bottom-right and bottom-left corners.
struct QuadCorners {
  QuadPoint p[4];
};

// The source rectangle is clipped to the source plane; its last column and row are
// srcLeft + srcWidth - 1 and srcTop + srcHeight - 1. Destination pixels that no (u, v) in
// [0, 1] x [0, 1] reaches (outside the quadrilateral, between the wings of a crossed one) stay as
// they were; a quadrilateral without area writes at most the pixels on its sides. `withMask` copies
// the mask byte too when both planes carry a mask. Holds the plane lock; returns 1 when it ran, 0
// when there was nothing to do, a plane did not hold its size, or drawing is suspended.
int MapToQuad(Plane& dst, const QuadCorners& corners, const Plane& src, int srcLeft, int srcTop,
              int srcWidth, int srcHeight, bool withMask);

}  // namespace nivar::graphics
