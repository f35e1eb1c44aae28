/*
 * Checks the curve helpers against worked answers. LinePoint gives the n-th point of a line, and
 * it is compared with fixed cases and with WalkLine, a step-by-step walk over twelve end offsets
 * from (1,2) and n from 0 to 11. QuadPoint and CubicPoint are checked at their ends and midpoints.
 * FullWidthNumber is checked against fixed byte strings for sign, padding and width.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "script/curves.h"

namespace nivar::script {
namespace {

// The step-by-step form of the line walk, to check the closed form against.
Point WalkLine(int x0, int y0, int x1, int y1, int n, bool* ok) {
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int x = x0, y = y0;
  // The longer axis drives the walk: each step moves one unit along it, and the error term,
  // started at half that axis's length, decides when the other axis moves.
  if (dy < dx) {
    // Example for 0,0 to 10,2: err starts at 5 and each x step takes 2 off it (3, 1, -1). At the
    // third step y becomes 1 and err becomes 9, and by step 5 the point is (5,1), as the first
    // known case expects.
    int err = dx >> 1;
    for (int i = 0; i < n; ++i) {
      // The end check comes before each move, so n equal to the line's length still succeeds and
      // only a step beyond it fails with (-1,-1).
      if (x == x1) {
        *ok = false;
        return {-1, -1};
      }
      x += sx;
      err -= dy;
      if (err < 0) y += sy, err += dx;
    }
  } else {
    // Ties such as diagonals take this branch, and so does a zero-length line: with n 0 it returns
    // the start, and any n above 0 fails at once because y already equals y1.
    int err = dy >> 1;
    for (int i = 0; i < n; ++i) {
      if (y == y1) {
        *ok = false;
        return {-1, -1};
      }
      y += sy;
      err -= dx;
      if (err < 0) x += sx, err += dy;
    }
  }
  *ok = true;
  return {x, y};
}

TEST(LinePointTest, KnownPoints) {
  struct Case {
    int x0, y0, x1, y1, n;
    Point expected;
    bool ok;
  };
  const Case cases[] = {
      {0, 0, 10, 2, 5, {5, 1}, true},     {0, 0, 10, 2, 10, {10, 2}, true},
      {0, 0, 10, 2, 11, {-1, -1}, false}, {3, 4, 10, 2, 0, {3, 4}, true},
      {0, 0, 0, 0, 0, {0, 0}, true},      {0, 0, 0, 0, 1, {-1, -1}, false},
      {0, 0, 4, 4, 2, {2, 2}, true},      {5, 5, 0, 0, 3, {2, 2}, true},
  };
  for (const Case& c : cases) {
    // ok starts opposite to the expected value, so the check shows that LinePoint wrote it.
    bool ok = !c.ok;
    EXPECT_EQ(LinePoint(c.x0, c.y0, c.x1, c.y1, c.n, &ok), c.expected) << c.x1 << "," << c.y1;
    EXPECT_EQ(ok, c.ok);
  }
}

TEST(LinePointTest, MatchesTheStepwiseWalkInEveryDirection) {
  const int ends[][2] = {{7, 3}, {-7, 3}, {7, -3}, {-7, -3}, {3, 7}, {-3, -7},
                         {5, 5}, {-5, 5}, {0, 6},  {6, 0},   {1, 9}, {-9, 1}};
  for (const auto& e : ends) {
    for (int n = 0; n <= 11; ++n) {
      bool okWalk = false, okLine = false;
      const Point walked = WalkLine(1, 2, 1 + e[0], 2 + e[1], n, &okWalk);
      EXPECT_EQ(LinePoint(1, 2, 1 + e[0], 2 + e[1], n, &okLine), walked)
          << e[0] << "," << e[1] << " n=" << n;
      EXPECT_EQ(okLine, okWalk);
    }
  }
}

TEST(LinePointTest, HugeLinesAnswerAtOnce) {
  bool ok = false;
  // Starting at INT_MIN + 1 and taking INT_MAX steps along the driving x axis lands on x = INT_MIN
  // + 1 + INT_MAX = 0. The x distance of 2^32 - 2 does not fit an int, so WalkLine could not serve
  // here.
  const Point p = LinePoint(INT_MIN + 1, 0, INT_MAX, 2, INT_MAX, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.x, 0);
}

TEST(CurveTest, EndsAndMidpoints) {
  const Point a{0, 0}, b{100, 200}, c{200, 0}, d{300, 400};
  EXPECT_EQ(QuadPoint(a, b, c, 0.0), a);
  EXPECT_EQ(QuadPoint(a, b, c, 1.0), c);
  // At t = 0.5 the quadratic weights are 1/4, 1/2 and 1/4: x = 0 + 50 + 50 = 100 and y = 0 + 100 +
  // 0 = 100.
  EXPECT_EQ(QuadPoint(a, b, c, 0.5), (Point{100, 100}));
  EXPECT_EQ(CubicPoint(a, b, c, d, 0.0), a);
  EXPECT_EQ(CubicPoint(a, b, c, d, 1.0), d);
  // The cubic weights at 0.5 are 1/8, 3/8, 3/8 and 1/8: x = 0 + 37.5 + 75 + 37.5 = 150 and y = 0 +
  // 75 + 0 + 50 = 125.
  EXPECT_EQ(CubicPoint(a, b, c, d, 0.5), (Point{150, 125}));
  // Truncated toward zero on the negative side too.
  EXPECT_EQ(QuadPoint({0, 0}, {-3, -3}, {0, 0}, 0.5), (Point{-1, -1}));
}

TEST(FullWidthNumberTest, GbkDigits) {
  struct Case {
    int32_t value, width;
    bool zeroPad;
    const char* bytes;
  };
  // Every expected string is two bytes per position. A width of -1 uses as many positions as the
  // value needs, all of INT_MIN included. -42 at width 4 gives ten bytes, one position more than
  // the width, with or without zero padding.
  const Case cases[] = {
      {-42, 4, false, "\xA1\xA1\xA1\xA1\xA3\xAD\xA3\xB4\xA3\xB2"},
      {-42, 4, true, "\xA3\xB0\xA3\xB0\xA3\xAD\xA3\xB4\xA3\xB2"},
      {0, -1, false, "\xA3\xB0"},
      {105, -1, false, "\xA3\xB1\xA3\xB0\xA3\xB5"},
      {7, 3, false, "\xA1\xA1\xA1\xA1\xA3\xB7"},
      {12345, 3, false, "\xA3\xB3\xA3\xB4\xA3\xB5"},  // only the last `width` positions
      {0, 2, true, "\xA3\xB0\xA3\xB0"},
      {INT_MIN, -1, false,
       "\xA3\xAD\xA3\xB2\xA3\xB1\xA3\xB4\xA3\xB7\xA3\xB4\xA3\xB8\xA3\xB3\xA3\xB6\xA3\xB4\xA3\xB8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullWidthNumber(c.value, c.width, c.zeroPad), c.bytes) << c.value << "/" << c.width;
  }
}

}  // namespace
}  // namespace nivar::script
