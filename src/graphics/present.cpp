// Presentation: a rectangle of a plane into the persistent window image, which the platform's
// window shows. Only this file touches the window image.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/compose.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/present_sink.h"

namespace nivar::graphics {

namespace {

// Copies plane rectangle (sx, sy, sw, sh) onto window rectangle (dx, dy, dw, dh), nearest
// sampling when the sizes differ; both rectangles are cut to what exists.
void DrawToWindow(GraphicsState& g, const Plane& p, int sx, int sy, int sw, int sh, int dx, int dy,
                  int dw, int dh) {
  const int W = g.display.fullWidth, H = g.display.fullHeight;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || g.windowImage.empty()) return;
  const size_t stride = size_t(W) * 3;
  const int PW = PlaneWidth(p), PH = PlaneHeight(p);
  if (sw == dw && sh == dh && sx == 0 && dx == 0 && dw == W && PW == W) {
    // Whole rows on both sides lie back to back: the rows that exist are one block, which
    // starts at the last of them since both images are bottom-up.
    const int j0 = std::max({0, -dy, -sy}), j1 = std::min({dh, H - dy, PH - sy});
    if (j0 < j1)
      std::memcpy(g.windowImage.data() + size_t(H - 1 - (dy + j1 - 1)) * stride,
                  ColorRow(p, sy + j1 - 1), size_t(j1 - j0) * stride);
    return;
  }
  for (int j = std::max(0, -dy); j < dh && dy + j < H; ++j) {
    const int64_t srcY = sy + int64_t{j} * sh / dh;
    if (srcY < 0 || srcY >= PH) continue;
    uint8_t* out = g.windowImage.data() + size_t(H - 1 - (dy + j)) * stride;
    const uint8_t* in = ColorRow(p, static_cast<int>(srcY));
    const int i0 = std::max(0, -dx), i1 = std::min(dw, W - dx);
    if (sw == dw) {
      const int a = std::max(i0, -sx), b = std::min(i1, PW - sx);
      if (a < b) std::memcpy(out + 3 * size_t(dx + a), in + 3 * size_t(sx + a), 3 * size_t(b - a));
      continue;
    }
    for (int i = i0; i < i1; ++i) {
      const int64_t srcX = sx + int64_t{i} * sw / dw;
      if (srcX >= 0 && srcX < PW) std::memcpy(out + 3 * size_t(dx + i), in + 3 * srcX, 3);
    }
  }
}

int Ceil(double v) {
  return static_cast<int>(std::ceil(v));
}

}  // namespace

void SetDisplayGeometry(const DisplayGeometry& geometry) {
  FrameGuard frame;
  GraphicsState& g = Graphics();
  g.display = geometry;
  g.display.fullWidth = std::max(1, geometry.fullWidth);
  g.display.fullHeight = std::max(1, geometry.fullHeight);
  g.windowImage.assign(size_t(g.display.fullWidth) * size_t(g.display.fullHeight) * 3, 0);
}

void SetFrameSink(FrameSink sink) {
  FrameGuard frame;
  Graphics().hooks.submitFrame = std::move(sink);
}

void PresentFrame(int x, int y, int w, int h, int plane) {
  GraphicsState& g = Graphics();
  if (g.quitCounter.load() != 0 || g.drawingSuspended.load() != 0) return;
  FrameGuard frame;
  // The planes are looked at only under the semaphore that their release takes too.
  if (g.drawingSuspended.load() != 0 || !g.hooks.submitFrame || !g.created ||
      !ValidPlaneNumber(plane))
    return;
  const Plane& p = PlaneByNumber(plane);
  const DisplayGeometry& d = g.display;
  const PlaneConfig& c = g.config;
  const int offX = g.screenOffset[0], offY = g.screenOffset[1];
  if (d.mode == 4) {
    const double fx = double(d.displayWidth) / c.screenWidth;
    const double fy = double(d.displayHeight) / c.screenHeight;
    DrawToWindow(g, p, x, y, w, h, Ceil(d.offsetX + fx * (offX + x)),
                 Ceil(d.offsetY + fy * (offY + y)), std::min(d.displayWidth, Ceil(fx * w)),
                 std::min(d.displayHeight, Ceil(fy * h)));
  } else if (d.mode == 1) {
    const int dw = std::min(w, d.displayWidth), dh = std::min(h, d.displayHeight);
    const int px = offX + d.offsetX + x, py = offY + d.offsetY + y;
    if (d.displayWidth == c.screenWidth) {
      DrawToWindow(g, p, x, y, dw, dh, px, py, dw, dh);
    } else {
      const double fx = double(d.displayWidth) / c.screenWidth;
      const double fy = double(d.displayHeight) / c.screenHeight;
      DrawToWindow(g, p, x, y, dw, dh, px, py, Ceil(fx * dw), Ceil(fy * dh));
    }
    if (d.offsetY > 0) {
      DrawToWindow(g, g.letterbox, 0, 0, d.fullWidth, d.offsetY, 0, 0, d.fullWidth, d.offsetY);
      DrawToWindow(g, g.letterbox, 0, 0, d.fullWidth, d.offsetY, 0, d.fullHeight - d.offsetY,
                   d.fullWidth, d.offsetY);
    }
  } else {
    DrawToWindow(g, p, x, y, w, h, x + offX, y + offY, w, h);
  }
  g.hooks.submitFrame(g.windowImage.data(), d.fullWidth, d.fullHeight, d.fullWidth * 3);
}

}  // namespace nivar::graphics
