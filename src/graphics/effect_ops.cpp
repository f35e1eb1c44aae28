// The layer effects: invert, blur, mosaic and wave.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/clip.h"
#include "graphics/lookup_tables.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_lock.h"

namespace nivar::graphics {

int InvertRect(Plane& dst, int x, int y, int w, int h) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  Area a;
  if (!ClipArea(dst, x, y, w, h, &a)) return 0;
  for (int j = 0; j < a.h; ++j) {
    uint8_t* d = dst.colorBits + ColorOffset(dst, a.x, a.y + j);
    // Each colour byte becomes 255 minus itself, e.g. 40 becomes 215; the mask is untouched.
    for (int i = 0; i < a.w * 3; ++i) d[i] = static_cast<uint8_t>(255 - d[i]);
  }
  return 1;
}

namespace {

// The 3 x 3 mean of one byte at buffer position `at` in a buffer of `stride` bytes per row.
inline uint8_t Mean9(const uint8_t* at, size_t stride, const uint8_t* div9) {
  // Reads the same channel of the eight neighbours, 3 bytes apart within a row and `stride` bytes
  // apart between rows; the sum reaches at most 9 x 255 = 2295.
  const uint8_t* up = at - stride;
  const uint8_t* down = at + stride;
  const unsigned sum =
      up[-3] + up[0] + up[3] + at[-3] + at[0] + at[3] + down[-3] + down[0] + down[3];
  return div9[sum];
}

}  // namespace

// Pixels on the plane's outer edge keep their value: their 3 x 3 neighbourhood would leave the
// picture.
int BlurRect(Plane& dst, int x, int y, int w, int h) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  const int W = PlaneWidth(dst), H = PlaneHeight(dst);
  if (W < 3 || H < 3) return 0;
  Area a;
  if (!ClipArea(dst, x, y, w, h, &a)) return 0;
  // Keeping columns 1 .. W-2 and rows 1 .. H-2 keeps every neighbour inside the plane.
  const int left = std::max(a.x, 1), right = std::min(a.x + a.w, W - 1);
  const int top = std::max(a.y, 1), bottom = std::min(a.y + a.h, H - 1);
  if (left >= right || top >= bottom) return 0;
  const uint8_t* div9 = Tables().div9;
  const size_t stride = size_t(W) * 3;
  // Sweep rows in memory order: once left to right, once right to left.
  for (int row = H - bottom; row < H - top; ++row) {
    uint8_t* line = dst.colorBits + size_t(row) * stride;
    for (int px = left; px < right; ++px)
      for (int c = 0; c < 3; ++c) line[3 * px + c] = Mean9(line + 3 * px + c, stride, div9);
  }
  for (int row = H - bottom; row < H - top; ++row) {
    uint8_t* line = dst.colorBits + size_t(row) * stride;
    for (int px = right - 1; px >= left; --px)
      for (int c = 0; c < 3; ++c) line[3 * px + c] = Mean9(line + 3 * px + c, stride, div9);
  }
  return 1;
}

int Mosaic(Plane& dst, int level) {
  static constexpr int kBlockHeight[8] = {2, 4, 6, 12, 20, 30, 60, 120};
  static constexpr int kBlockWidth[8] = {2, 4, 8, 16, 32, 40, 80, 160};
  // Levels outside 0 .. 7 return 0 before locking.
  if (level < 0 || level > 7) return 0;
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  const int W = PlaneWidth(dst), H = PlaneHeight(dst);
  const int bw = kBlockWidth[level], bh = kBlockHeight[level];
  const size_t stride = size_t(W) * 3;
  // Only whole blocks are filled; rows and columns left over past the last full block keep their
  // pixels. Each block takes the colour of its centre pixel, e.g. (c0 + 1, r0 + 1) at level 0.
  for (int r0 = 0; r0 + bh <= H; r0 += bh) {
    for (int c0 = 0; c0 + bw <= W; c0 += bw) {
      uint8_t colour[3];
      std::memcpy(colour, dst.colorBits + size_t(r0 + bh / 2) * stride + size_t(c0 + bw / 2) * 3,
                  3);
      for (int r = r0; r < r0 + bh; ++r) {
        uint8_t* d = dst.colorBits + size_t(r) * stride + size_t(c0) * 3;
        for (int i = 0; i < bw; ++i) std::memcpy(d + 3 * i, colour, 3);
      }
    }
  }
  return 1;
}

int Wave(Plane& dst, int phase, int frequency, int amplitude) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return 0;
  const int W = PlaneWidth(dst), H = PlaneHeight(dst);
  const size_t stride = size_t(W) * 3;
  std::vector<uint8_t> old(stride);
  for (int row = 0; row < H; ++row) {
    // 6.283 is about 2 pi, so `frequency` is cycles per 1000 rows. Example: row 125, phase 0,
    // frequency 1, amplitude 8 gives angle 0.785, sine 0.707 and shift 5.
    const double angle = (double(row) + phase) * frequency * 6.283 / 1000;
    const double shift = std::trunc(std::sin(angle) * amplitude);
    // A zero shift, or one at least the plane width, leaves the row as it is.
    if (shift == 0 || std::fabs(shift) >= W) continue;
    const int offset = static_cast<int>(shift);
    uint8_t* line = dst.colorBits + size_t(row) * stride;
    std::memcpy(old.data(), line, stride);
    for (int x = 0; x < W; ++x) {
      const int from = x + offset;
      // Pixel x takes the old pixel x + offset; for shift 5 the last 5 columns keep their old
      // value.
      if (from >= 0 && from < W) std::memcpy(line + 3 * x, old.data() + 3 * size_t(from), 3);
    }
  }
  return 1;
}

}  // namespace nivar::graphics
