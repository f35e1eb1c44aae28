/*
 * Tests MapToQuad, which maps a rectangle of a source plane onto a destination quadrilateral given
 * by four corners. Source pixels encode their own coordinates, so every written destination pixel
 * shows which source pixel was sampled, while untouched pixels keep a sentinel fill.
 * CheckAgainstReference checks each destination pixel against an independent solution built from
 * the bilinear parameterisation of the corners, Newton roots of its inverse and a convex edge
 * test. Further tests cover exact copies, rounding when scaling, extreme corners, empty or outside
 * rectangles, mask handling, sizes that exceed the buffers and mapping a plane onto itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/plane_fixture.h"
#include "graphics/quad_map.h"

namespace nivar::graphics {
namespace {

using testing::TestPlane;

// Source pixels carry their own position: blue x, green y, red a marker the sentinel lacks.
constexpr uint8_t kWritten = 0x80, kSentinel = 0x11, kSentinelMask = 0xEE;

void CodeSource(TestPlane& src) {
  for (int y = 0; y < PlaneHeight(*src); ++y)
    for (int x = 0; x < PlaneWidth(*src); ++x) {
      src.At(x, y, 0) = uint8_t(x);
      src.At(x, y, 1) = uint8_t(y);
      src.At(x, y, 2) = kWritten;
      // The mask byte mixes x and y so that a mask check confirms it came from the same source
      // pixel as the colour; the coordinates fit a byte because every coded source here is under
      // 256 pixels on each side.
      if (src->maskBits) src.MaskAt(x, y) = uint8_t(x * 7 + y * 3);
    }
}

struct Pt {
  double x, y;
};

// Corner 0 sits at (u, v) = (0, 0), 1 at (1, 0), 2 at (1, 1) and 3 at (0, 1); u = v = 0.5 gives
// the mean of the four corners.
Pt Bilinear(const QuadCorners& c, double u, double v) {
  auto at = [&](int i) { return Pt{double(c.p[i].x), double(c.p[i].y)}; };
  const Pt a = at(0), b = at(1), d = at(2), e = at(3);
  return {(1 - u) * (1 - v) * a.x + u * (1 - v) * b.x + u * v * d.x + (1 - u) * v * e.x,
          (1 - u) * (1 - v) * a.y + u * (1 - v) * b.y + u * v * d.y + (1 - u) * v * e.y};
}

// Roots of P(u, v) = (x, y) found by Newton's method from a grid of starts.
std::vector<Pt> NewtonRoots(const QuadCorners& c, double x, double y) {
  std::vector<Pt> roots;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      double u = i / 4.0, v = j / 4.0;
      for (int k = 0; k < 60; ++k) {
        const Pt p = Bilinear(c, u, v);
        // Because P is linear in u for fixed v and in v for fixed u, stepping one whole unit gives
        // the partial derivatives, the columns of the Jacobian.
        const Pt pu = Bilinear(c, u + 1, v), pv = Bilinear(c, u, v + 1);  // exact: P is affine in u
        const double dux = pu.x - p.x, duy = pu.y - p.y, dvx = pv.x - p.x, dvy = pv.y - p.y;
        const double det = dux * dvy - duy * dvx;
        // A vanishing Jacobian, as with corners that have no area, stops the iteration for this
        // start.
        if (std::abs(det) < 1e-14) break;
        const double rx = p.x - x, ry = p.y - y;
        // Newton step solving J * delta = residual by Cramer's rule.
        u -= (rx * dvy - ry * dvx) / det;
        v -= (dux * ry - duy * rx) / det;
      }
      const Pt p = Bilinear(c, u, v);
      // Only finite points that reproduce (x, y) within 1e-9 count; roots may lie outside the unit
      // square and may repeat across starts, and the caller filters them.
      if (std::isfinite(u) && std::isfinite(v) && std::hypot(p.x - x, p.y - y) < 1e-9)
        roots.push_back({u, v});
    }
  return roots;
}

double Len(const QuadCorners& c, int i, int j) {
  return std::hypot(double(c.p[i].x - c.p[j].x), double(c.p[i].y - c.p[j].y));
}

// Signed side of (x, y) against every edge, in the quadrilateral's own winding: +1 strictly
// inside, 0 on an edge, -1 outside. Only meaningful for convex quadrilaterals.
int ConvexSide(const QuadCorners& c, int x, int y) {
  // Twice the signed (shoelace) area; its sign gives the winding, so mirrored corner orders are
  // tested the same way.
  double area = 0;
  for (int i = 0; i < 4; ++i) {
    const QuadPoint a = c.p[i], b = c.p[(i + 1) % 4];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  int side = 1;
  for (int i = 0; i < 4; ++i) {
    const QuadPoint a = c.p[i], b = c.p[(i + 1) % 4];
    // Zero-length edges are skipped, so a repeated corner, as in the triangle case, still forms a
    // valid convex shape.
    if (a.x == b.x && a.y == b.y) continue;
    const double cross = (double(b.x) - a.x) * (double(y) - a.y) - (double(b.y) - a.y) * (x - a.x);
    const double s = area > 0 ? cross : -cross;
    if (s < 0) return -1;
    // Lying on one edge gives 0, but the loop continues because another edge may still place the
    // point outside.
    if (s == 0) side = 0;
  }
  return side;
}

// Convex: written exactly inside and on the edges. Crossed: written wherever a preimage lies
// strictly inside. Flat (no area): only written pixels are checked.
enum class Shape { kConvex, kCrossed, kFlat };

struct QuadCase {
  std::string name;
  QuadCorners corners;
  int sl, st, sw, sh;  // source rectangle as passed
  Shape shape;
};

// Checks every destination pixel of a 64 x 48 plane against the reference solution.
void CheckAgainstReference(const QuadCase& q) {
  SCOPED_TRACE(q.name);
  TestPlane src(40, 30), dst(64, 48);
  CodeSource(src);
  dst.Fill(kSentinel, kSentinel, kSentinel, kSentinelMask);
  MapToQuad(*dst, q.corners, *src, q.sl, q.st, q.sw, q.sh, true);
  const int left = std::max(q.sl, 0), top = std::max(q.st, 0);
  // Clips the rectangle to the 40 x 30 source; e.g. sl = -5, sw = 100 gives left 0 and right
  // min(94, 39) = 39.
  const int right = std::min(q.sl + q.sw - 1, 39), bottom = std::min(q.st + q.sh - 1, 29);
  const double spanX = right - left, spanY = bottom - top;
  // The speed along u is a blend of the vectors of sides 0-1 and 3-2, so it never exceeds the
  // longer of them; likewise for v.
  const double reachU = std::max(Len(q.corners, 0, 1), Len(q.corners, 3, 2));
  const double reachV = std::max(Len(q.corners, 0, 3), Len(q.corners, 1, 2));
  int written = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      // Red is kWritten only where MapToQuad wrote, since the sentinel fill uses 0x11.
      const bool was = dst.At(x, y, 2) == kWritten;
      written += was;
      const std::vector<Pt> roots = NewtonRoots(q.corners, x, y);
      const bool inside = std::any_of(roots.begin(), roots.end(), [](Pt r) {
        // The 1e-7 margin keeps edge preimages out, so crossed shapes are only required to cover
        // their strict interior.
        return r.x > 1e-7 && r.x < 1 - 1e-7 && r.y > 1e-7 && r.y < 1 - 1e-7;
      });
      if (q.shape != Shape::kFlat) {
        // Flat cases have no interior, so no pixel is required to be written.
        ASSERT_TRUE(was || !inside) << "hole at " << x << "," << y;
      }
      if (q.shape == Shape::kConvex) {
        // Convex quads must be written exactly on and inside the edges, and nowhere else.
        ASSERT_EQ(was, ConvexSide(q.corners, x, y) >= 0)
            << "inside, edge or outside at " << x << "," << y;
      }
      if (!was) {
        // Unwritten pixels must keep the sentinel in both colour and mask.
        ASSERT_EQ(dst.At(x, y, 0), kSentinel);
        ASSERT_EQ(dst.MaskAt(x, y), kSentinelMask);
        continue;
      }
      // The sampled pixel must lie within half a source pixel of where (x, y) maps back to.
      const int sx = dst.At(x, y, 0), sy = dst.At(x, y, 1);
      ASSERT_GE(sx, left);
      ASSERT_LE(sx, right);
      ASSERT_GE(sy, top);
      ASSERT_LE(sy, bottom);
      // Mask copying was requested, so the mask must come from the same source pixel as the
      // colour.
      ASSERT_EQ(dst.MaskAt(x, y), uint8_t(sx * 7 + sy * 3));
      // Maps the sampled pixel back to its parameter; e.g. the sub-rectangle has left 5 and right
      // 24, so sx = 10 gives u = 5/19. A single column or row sits at the midpoint 0.5.
      const double u = spanX > 0 ? (sx - left) / spanX : 0.5;
      const double v = spanY > 0 ? (sy - top) / spanY : 0.5;
      const Pt p = Bilinear(q.corners, u, v);
      // Half a source pixel in each parameter direction, scaled by the longest side, plus 1e-6 for
      // rounding.
      const double slack = (spanX > 0 ? 0.5 / spanX : 0.5) * reachU +
                           (spanY > 0 ? 0.5 / spanY : 0.5) * reachV + 1e-6;
      ASSERT_LE(std::hypot(p.x - x, p.y - y), slack) << "at " << x << "," << y;
    }
  if (q.shape != Shape::kFlat) {
    EXPECT_GT(written, 0);
  }
}

TEST(MapToQuadTest, MatchesTheReferenceSolution) {
  // Triangle repeats a corner, mirrored reverses the winding, crossed is a bow-tie, and folded
  // pulls corner 2 inside the other three.
  const QuadCase cases[] = {
      {"rectangle", {{{2, 3}, {41, 3}, {41, 32}, {2, 32}}}, 0, 0, 40, 30, Shape::kConvex},
      {"trapezoid", {{{10, 2}, {50, 2}, {62, 45}, {1, 45}}}, 0, 0, 40, 30, Shape::kConvex},
      {"perspective", {{{5, 8}, {60, 1}, {55, 44}, {9, 30}}}, 0, 0, 40, 30, Shape::kConvex},
      {"rotated", {{{30, 0}, {63, 20}, {33, 47}, {0, 27}}}, 0, 0, 40, 30, Shape::kConvex},
      {"partly outside", {{{-20, -15}, {90, 4}, {70, 70}, {-5, 40}}}, 0, 0, 40, 30, Shape::kConvex},
      {"triangle", {{{0, 0}, {63, 0}, {0, 47}, {0, 47}}}, 0, 0, 40, 30, Shape::kConvex},
      {"mirrored", {{{60, 4}, {4, 4}, {4, 44}, {60, 44}}}, 0, 0, 40, 30, Shape::kConvex},
      {"sub-rectangle", {{{3, 3}, {60, 10}, {50, 40}, {8, 44}}}, 5, 4, 20, 10, Shape::kConvex},
      {"source cut by its plane",
       {{{3, 3}, {60, 3}, {60, 44}, {3, 44}}},
       -5,
       -3,
       100,
       100,
       Shape::kConvex},
      {"one source column", {{{3, 3}, {60, 3}, {60, 44}, {3, 44}}}, 7, 0, 1, 30, Shape::kConvex},
      {"crossed", {{{4, 4}, {60, 44}, {60, 4}, {4, 44}}}, 0, 0, 40, 30, Shape::kCrossed},
      {"folded", {{{4, 4}, {60, 4}, {10, 10}, {4, 44}}}, 0, 0, 40, 30, Shape::kCrossed},
      // Without area: only points of the sides may be written, never anything NaN-derived.
      {"one point", {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}}, 0, 0, 40, 30, Shape::kFlat},
      {"diagonal line", {{{0, 0}, {10, 10}, {20, 20}, {30, 30}}}, 0, 0, 40, 30, Shape::kFlat},
      {"flat row", {{{3, 7}, {30, 7}, {12, 7}, {0, 7}}}, 0, 0, 40, 30, Shape::kFlat},
      {"pairs of equal corners", {{{2, 2}, {2, 2}, {9, 9}, {9, 9}}}, 0, 0, 40, 30, Shape::kFlat},
  };
  for (const QuadCase& q : cases) CheckAgainstReference(q);
}

// Corners on the outermost pixels: the source lands on itself, pixel for pixel.
TEST(MapToQuadTest, RectangleOfTheSourceSizeIsAnExactCopy) {
  TestPlane src(360, 490), dst(380, 500);
  src.Pattern(9);
  dst.Fill(kSentinel, kSentinel, kSentinel, kSentinelMask);
  const QuadCorners c{{{0, 0}, {359, 0}, {359, 489}, {0, 489}}};
  // The call returns 1 when it maps.
  EXPECT_EQ(MapToQuad(*dst, c, *src, 0, 0, 360, 490, true), 1);
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 380; ++x)
      for (int k = 0; k < 3; ++k) {
        const bool in = x < 360 && y < 490;
        // The identity map copies each pixel exactly, and everything beyond 360 x 490 stays
        // sentinel.
        ASSERT_EQ(dst.At(x, y, k), in ? src.At(x, y, k) : kSentinel) << x << "," << y;
        ASSERT_EQ(dst.MaskAt(x, y), in ? src.MaskAt(x, y) : kSentinelMask) << x << "," << y;
      }
}

// An upscaled source rectangle: column i of the destination shows round(i * (n - 1) / (d - 1)),
// and nothing right of or below the rectangle is sampled.
TEST(MapToQuadTest, AxisAlignedScalingSamplesTheRoundedPosition) {
  TestPlane src(12, 12), dst(50, 40);
  CodeSource(src);
  dst.Fill(kSentinel, kSentinel, kSentinel, kSentinelMask);
  const QuadCorners c{{{0, 0}, {49, 0}, {49, 39}, {0, 39}}};
  // The source rectangle spans columns 2..5 and rows 3..7, with no mask.
  MapToQuad(*dst, c, *src, 2, 3, 4, 5, false);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      // E.g. x = 16: 16 * 3 / 49 + 0.5 is about 1.48, truncated to 1, so column 3.
      ASSERT_EQ(dst.At(x, y, 0), 2 + int(x * 3.0 / 49 + 0.5)) << x;
      ASSERT_EQ(dst.At(x, y, 1), 3 + int(y * 4.0 / 39 + 0.5)) << y;
    }
  // The far corner samples the last column and row of the rectangle, never beyond it.
  EXPECT_EQ(dst.At(49, 39, 0), 5);
  EXPECT_EQ(dst.At(49, 39, 1), 7);
}

TEST(MapToQuadTest, ExtremeCornersCoverThePlaneWithoutOverflow) {
  TestPlane src(8, 8), dst(20, 10);
  CodeSource(src);
  dst.Fill(kSentinel, kSentinel, kSentinel, kSentinelMask);
  const QuadCorners c{
      {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}}};
  EXPECT_EQ(MapToQuad(*dst, c, *src, 0, 0, 8, 8, false), 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      // Every destination pixel is written, and the sampled column stays within the 8-pixel
      // source.
      ASSERT_EQ(dst.At(x, y, 2), kWritten) << x << "," << y;
      ASSERT_LT(dst.At(x, y, 0), 8);
    }
}

TEST(MapToQuadTest, EmptyOrOutsideSourceRectanglesWriteNothing) {
  struct Rect {
    int l, t, w, h;
  };
  // The cases are zero width, zero height, starting at the right or bottom edge, ending just
  // before the plane, a left of INT_MAX whose end overflows, negative width, and a rectangle whose
  // end works out to -2.
  const Rect cases[] = {{0, 0, 0, 8},       {0, 0, 8, 0},  {8, 0, 4, 4},
                        {0, 8, 4, 4},       {-9, 0, 9, 8}, {0, -20, 8, 20},
                        {INT_MAX, 0, 5, 5}, {0, 0, -3, 8}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
  for (const Rect& r : cases) {
    TestPlane src(8, 8), dst(16, 16);
    CodeSource(src);
    // Pattern rather than a uniform fill, so any stray write changes the colour bytes.
    dst.Pattern(2);
    const std::vector<uint8_t> colour = dst.Colour();
    const QuadCorners c{{{0, 0}, {15, 0}, {15, 15}, {0, 15}}};
    EXPECT_EQ(MapToQuad(*dst, c, *src, r.l, r.t, r.w, r.h, true), 0) << r.l << "," << r.t;
    EXPECT_EQ(dst.Colour(), colour);
  }
}

TEST(MapToQuadTest, MaskIsCopiedOnlyWhenAskedAndPresent) {
  const QuadCorners c{{{0, 0}, {7, 0}, {7, 7}, {0, 7}}};
  for (bool withMask : {false, true}) {
    TestPlane src(8, 8), dst(8, 8);
    CodeSource(src);
    dst.Fill(kSentinel, kSentinel, kSentinel, kSentinelMask);
    MapToQuad(*dst, c, *src, 0, 0, 8, 8, withMask);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(dst.At(x, y, 0), x);
        // Without the flag the destination mask keeps its sentinel.
        ASSERT_EQ(dst.MaskAt(x, y), withMask ? src.MaskAt(x, y) : kSentinelMask);
      }
  }
  TestPlane noMaskSrc(8, 8, false), maskedDst(8, 8);
  CodeSource(noMaskSrc);
  maskedDst.Fill(kSentinel, kSentinel, kSentinel, kSentinelMask);
  // The source has no mask: the colour is still copied, and the destination mask is left alone.
  MapToQuad(*maskedDst, c, *noMaskSrc, 0, 0, 8, 8, true);
  EXPECT_EQ(maskedDst.At(3, 4, 1), 4);
  EXPECT_EQ(maskedDst.MaskAt(3, 4), kSentinelMask);

  TestPlane maskedSrc(8, 8), noMaskDst(8, 8, false);
  CodeSource(maskedSrc);
  // The destination has no mask: the colour is still copied.
  MapToQuad(*noMaskDst, c, *maskedSrc, 0, 0, 8, 8, true);
  EXPECT_EQ(noMaskDst.At(5, 2, 0), 5);
}

TEST(MapToQuadTest, PlaneWhoseSizeExceedsItsBuffersIsRefused) {
  TestPlane src(8, 8), dst(8, 8);
  CodeSource(src);
  dst.Pattern(1);
  const std::vector<uint8_t> colour = dst.Colour();
  const QuadCorners c{{{0, 0}, {7, 0}, {7, 7}, {0, 7}}};
  // The header claims a width larger than the source buffer, and the call returns 0.
  src->colorHeader.biWidth = 4000;
  EXPECT_EQ(MapToQuad(*dst, c, *src, 0, 0, 8, 8, true), 0);
  // Restored before the next check, so the second refusal is due only to the destination height.
  src->colorHeader.biWidth = 8;
  dst->colorHeader.biHeight = 4000;
  EXPECT_EQ(MapToQuad(*dst, c, *src, 0, 0, 8, 8, true), 0);
  // Colour reads the size from the header, so it must be back to 8 before comparing.
  dst->colorHeader.biHeight = 8;
  EXPECT_EQ(dst.Colour(), colour);
}

// The source and the destination may be one plane: the source is read as it was before.
TEST(MapToQuadTest, MappingAPlaneOntoItselfReadsTheOriginal) {
  TestPlane p(16, 16);
  CodeSource(p);
  // Swaps the left and right corners, a horizontal mirror.
  const QuadCorners mirror{{{15, 0}, {0, 0}, {0, 15}, {15, 15}}};
  MapToQuad(*p, mirror, *p, 0, 0, 16, 16, true);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(p.At(x, y, 0), 15 - x);
}

}  // namespace
}  // namespace nivar::graphics
