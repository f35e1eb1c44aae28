// The mosaic transition (type 3) and the ordered and random dissolves (types 4 and 5).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "archive/msvc_rand.h"
#include "graphics/clip.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_lock.h"
#include "graphics/transition_effects.h"
#include "platform/clock.h"

namespace nivar::graphics {

namespace {

constexpr int kMosaicLevels = 8;
// Block sizes per level grow from 2 x 2 at level 0 to 132 x 96 at level 7.
constexpr int kMosaicWidth[kMosaicLevels] = {2, 4, 6, 8, 22, 33, 88, 132};
constexpr int kMosaicHeight[kMosaicLevels] = {2, 4, 6, 8, 12, 32, 72, 96};
constexpr int kMosaicSteps = 16;

constexpr int kOrderedCell = 4;
// The 16 pairs cover every position of a 4 x 4 cell exactly once, so after the last step every
// pixel has been copied.
constexpr int kOrderedX[16] = {0, 2, 2, 0, 1, 3, 3, 1, 2, 0, 2, 0, 3, 1, 1, 3};
constexpr int kOrderedY[16] = {0, 2, 0, 2, 1, 3, 1, 3, 1, 3, 3, 1, 0, 2, 0, 2};

// 32 x 24 = 768 offsets, and each is used once in the random dissolve.
constexpr int kRandomCellW = 32, kRandomCellH = 24;
constexpr int kRandomPresentEvery = 32;

// The area (0, 0, w, h) cut to both planes.
bool CommonArea(const Plane& a, const Plane& b, int w, int h, Area* out) {
  // The second clip starts from the first result, so out ends up as the area inside both planes.
  return ClipArea(a, 0, 0, w, h, out) && ClipArea(b, 0, 0, out->w, out->h, out);
}

// Copies the pixel at (ox, oy) inside each of `columns` x `rows` cells from src to dst.
void CopyCellPixels(Plane& dst, const Plane& src, int cellW, int cellH, int columns, int rows,
                    int ox, int oy, int w, int h) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return;
  Area a;
  if (!CommonArea(dst, src, w, h, &a)) return;
  for (int row = 0; row < rows; ++row) {
    const int y = row * cellH + oy;
    // Later rows and columns lie further out, so the loops stop at the first one past the area.
    if (y >= a.h) break;
    for (int column = 0; column < columns; ++column) {
      const int x = column * cellW + ox;
      if (x >= a.w) break;
      std::memcpy(dst.colorBits + ColorOffset(dst, x, y), src.colorBits + ColorOffset(src, x, y),
                  3);
    }
  }
}

}  // namespace

std::vector<int> RandomOrder(int n, uint32_t seed) {
  archive::MsvcRand rand(seed);
  std::vector<int> order;
  std::vector<bool> taken(static_cast<size_t>(n), false);
  order.reserve(static_cast<size_t>(n));
  // Draws repeat until every value from 0 to n - 1 has been taken. When n is 0 the result is
  // empty.
  while (static_cast<int>(order.size()) < n) {
    const int at = rand.Next() % n;
    if (taken[size_t(at)]) continue;
    taken[size_t(at)] = true;
    order.push_back(at);
  }
  return order;
}

void DrawTransitionMosaic(Plane& dst, const Plane& src, int level, int w, int h) {
  PlaneWriteLock lock;
  if (!lock.MayDraw()) return;
  Area a;
  if (!CommonArea(dst, src, w, h, &a)) return;
  // The level indexes the tables without a check, so it must lie in 0 .. 7.
  const int bw = kMosaicWidth[level], bh = kMosaicHeight[level];
  for (int top = 0; top < a.h; top += bh) {
    const int rows = std::min(bh, a.h - top);
    for (int left = 0; left < a.w; left += bw) {
      const int columns = std::min(bw, a.w - left);
      uint8_t colour[3];
      // At the edges the centre is taken from the clipped block. For example, with a.w = 100 and
      // bw = 22, the last block starts at 88 with 12 columns and takes its colour from x = 94.
      std::memcpy(colour, src.colorBits + ColorOffset(src, left + columns / 2, top + rows / 2), 3);
      for (int y = top; y < top + rows; ++y) {
        uint8_t* d = dst.colorBits + ColorOffset(dst, left, y);
        for (int x = 0; x < columns; ++x) std::memcpy(d + 3 * x, colour, 3);
      }
    }
  }
}

void MosaicEffect(EffectContext& c) {
  // The two loops below present 8 + 7 = 15 frames, each waiting durationMs / 16.
  const int32_t stepMs = c.durationMs / kMosaicSteps;
  // The blend goes to the scratch plane: however the effect ends, GraPlane 1 still holds the
  // new scene for the finish.
  for (int level = 0; level < kMosaicLevels; ++level) {
    const uint32_t start = platform::TickMs();
    // The cross-fade value rises by 32 per level, from 0 at level 0 to 224 at level 7.
    CrossFade(c.scratch, 0, 0, c.old, 0, 0, c.width, c.height, c.fresh, 0, 0, 32 * level);
    DrawTransitionMosaic(c.back, c.scratch, level, c.width, c.height);
    PresentScreen();
    // When Wait reports the end, the effect stops; RunTransition's finish then puts the new scene
    // on screen.
    if (!c.pacer.Wait(start, stepMs)) return;
  }
  // Starts at level 6, because level 7 was the last frame shown.
  for (int level = kMosaicLevels - 2; level >= 0; --level) {
    const uint32_t start = platform::TickMs();
    DrawTransitionMosaic(c.back, c.fresh, level, c.width, c.height);
    PresentScreen();
    if (!c.pacer.Wait(start, stepMs)) return;
  }
}

void OrderedDissolveEffect(EffectContext& c) {
  const int steps = static_cast<int>(std::size(kOrderedX));
  const int32_t stepMs = c.durationMs / steps;
  // Counts round up, so the partial cells at the edges are included; x and y are cut by the area
  // in CopyCellPixels.
  const int columns = (c.width + kOrderedCell - 1) / kOrderedCell;
  const int rows = (c.height + kOrderedCell - 1) / kOrderedCell;
  for (int k = 0; k < steps; ++k) {
    const uint32_t start = platform::TickMs();
    CopyCellPixels(c.back, c.fresh, kOrderedCell, kOrderedCell, columns, rows, kOrderedX[k],
                   kOrderedY[k], c.width, c.height);
    PresentScreen();
    if (!c.pacer.Wait(start, stepMs)) return;
  }
}

void RandomDissolveEffect(EffectContext& c) {
  const int32_t stepMs = c.durationMs / kRandomPresentEvery;
  // Counts round down, so a strip narrower than one cell at the right or bottom is left for
  // RunTransition's finish.
  const int columns = c.width / kRandomCellW, rows = c.height / kRandomCellH;
  const std::vector<int> order = RandomOrder(kRandomCellW * kRandomCellH, platform::TickMs());
  uint32_t start = platform::TickMs();
  for (int k = 0; k < static_cast<int>(order.size()); ++k) {
    // Each value becomes an offset inside the cell: for example, 100 gives x offset 4 and y offset
    // 3.
    CopyCellPixels(c.back, c.fresh, kRandomCellW, kRandomCellH, columns, rows,
                   order[size_t(k)] % kRandomCellW, order[size_t(k)] / kRandomCellW, c.width,
                   c.height);
    // The screen is presented at k = 0, 32, 64 .. 736, which makes 24 waits of durationMs / 32
    // each.
    if (k % kRandomPresentEvery != 0) continue;
    PresentScreen();
    if (!c.pacer.Wait(start, stepMs)) return;
    // The next wait is timed from when this one returned, not from the start of the effect.
    start = platform::TickMs();
  }
}

}  // namespace nivar::graphics
