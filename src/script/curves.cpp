/*
 * Computes single points on a Bresenham line and on quadratic and cubic Bezier curves, and writes
 * an int32 as GBK full-width digits. LinePoint works out the n-th step directly instead of walking
 * the line. The curve functions evaluate the Bernstein form in double and clamp the result into
 * int32 through Truncate. FullWidthNumber scans ten decimal places from the highest and writes
 * only the last `window` of them.
 */
#include "script/curves.h"

#include <cmath>
#include <cstdlib>

namespace nivar::script {

Point LinePoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n, bool* ok) {
  *ok = true;
  // n == 0 returns the start before the range check, so it also works for a zero-length line,
  // whose major length is 0.
  if (n == 0) return {x0, y0};
  const int64_t dx = std::llabs(int64_t{x1} - x0);
  const int64_t dy = std::llabs(int64_t{y1} - y0);
  const int32_t sx = x1 >= x0 ? 1 : -1;
  const int32_t sy = y1 >= y0 ? 1 : -1;
  // Ties (dy == dx) make y the major axis. On a zero-length line every n other than 0 fails the
  // range check.
  const bool xMajor = dy < dx;
  const int64_t major = xMajor ? dx : dy;
  const int64_t minor = xMajor ? dy : dx;
  if (n < 0 || n > major) {
    *ok = false;
    return {-1, -1};
  }
  // Each step moves the minor axis at most once (minor <= major), so the number of minor moves
  // after n steps has a closed form: no loop over a line that may be billions of steps long.
  const int64_t over = int64_t{n} * minor - (major >> 1);
  const int64_t moves =
      major == 0 ? 0 : (over >= 0 ? (over + major - 1) / major : -((-over) / major));
  // The sum is taken in int64 so that n times the step cannot overflow before the cast. The point
  // lies inside the segment, so it fits int32.
  const int64_t a = (xMajor ? x0 : y0) + int64_t{n} * (xMajor ? sx : sy);
  const int64_t b = (xMajor ? y0 : x0) + moves * (xMajor ? sy : sx);
  // The major and minor coordinates are swapped back into x and y.
  return xMajor ? Point{static_cast<int32_t>(a), static_cast<int32_t>(b)}
                : Point{static_cast<int32_t>(b), static_cast<int32_t>(a)};
}

namespace {

int32_t Truncate(double v) {
  // The negated comparisons also send NaN to INT32_MIN. Values at or past either limit clamp to
  // it, and all others truncate toward zero.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

Point QuadPoint(Point p0, Point p1, Point p2, double t) {
  if (t == 0.0) return p0;
  const double s = 1.0 - t;
  auto at = [&](double v0, double v1, double v2) {
    // The Bernstein form s²·p0 + 2ts·p1 + t²·p2, evaluated once per axis.
    return 2 * t * s * v1 + s * s * v0 + t * t * v2;
  };
  return {Truncate(at(p0.x, p1.x, p2.x)), Truncate(at(p0.y, p1.y, p2.y))};
}

Point CubicPoint(Point p0, Point p1, Point p2, Point p3, double t) {
  const double s = 1.0 - t;
  auto at = [&](double v0, double v1, double v2, double v3) {
    return 3 * t * s * s * v1 + s * s * s * v0 + 3 * t * t * s * v2 + t * t * t * v3;
  };
  return {Truncate(at(p0.x, p1.x, p2.x, p3.x)), Truncate(at(p0.y, p1.y, p2.y, p3.y))};
}

std::string FullWidthNumber(int32_t value, int32_t width, bool zeroPad) {
  const uint32_t magnitude =
      value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int digits = 1;
  for (uint32_t m = magnitude; m >= 10; m /= 10) ++digits;
  // Any negative width uses the digit count, and widths above 10 cap at 10. Digits above the
  // window are dropped: 12345 with width 3 gives the full-width "345".
  int window = width < 0 ? digits : (width > 10 ? 10 : width);
  if (window < 1) window = 1;  // the units digit is always written
  std::string out;
  bool started = false;
  uint32_t place = 1000000000u;
  for (int pos = 9; pos >= 0; --pos, place /= 10) {
    if (pos >= window) continue;
    const int d = static_cast<int>(magnitude / place % 10);
    // Zeros before the first nonzero digit become padding. Position 0 is always written, so a
    // value of 0 gives one full-width zero.
    if (!started && d == 0 && pos > 0) {
      out += zeroPad ? "\xA3\xB0" : "\xA1\xA1";
      continue;
    }
    // The minus sign goes just before the first written digit and is not counted in the window.
    // For example, -42 with width 4 gives two spaces, the minus, then 4 and 2.
    if (!started && value < 0) out += "\xA3\xAD";
    started = true;
    out += '\xA3';
    // Each digit is the byte 0xA3 followed by 0xB0 plus the digit.
    out += static_cast<char>(0xB0 + d);
  }
  return out;
}

}  // namespace nivar::script
