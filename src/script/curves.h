// Points on lines and Bezier curves, and numbers as full-width text, for the script instructions.
#pragma once

#include <cstdint>
#include <string>

namespace nivar::script {

struct Point {
  int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The n-th point of the Bresenham line from (x0, y0); ok false and (-1, -1) past its end.
Point LinePoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n, bool* ok);
// t from 0 to 1; coordinates truncated toward zero.
Point QuadPoint(Point p0, Point p1, Point p2, double t);
Point CubicPoint(Point p0, Point p1, Point p2, Point p3, double t);

// `value` in GBK full-width characters over the last `width` decimal positions (-1: as many as
// it has digits); leading zeros become full-width spaces, or full-width zeros with `zeroPad`.
std::string FullWidthNumber(int32_t value, int32_t width, bool zeroPad);

}  // namespace nivar::script
