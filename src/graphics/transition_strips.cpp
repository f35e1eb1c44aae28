// Curtains (types 8 and 9), line blinds (10 and 11) and pushes (12 and 13).
#include <algorithm>
#include <vector>

#include "graphics/compose.h"
#include "graphics/pixel_ops.h"
#include "graphics/transition_effects.h"
#include "platform/clock.h"

namespace nivar::graphics {

namespace {

constexpr int kStripSize = 20;
constexpr int kCurtainSubSteps = 10;

// A band across the screen at `at` (pixels along the strips' order) that is `size` thick, cut
// to the screen: columns for vertical strips, rows for horizontal ones. The new picture's part
// is drawn into the back buffer too, so a repaint mid-effect shows what is on screen.
void ShowBand(EffectContext& c, bool vertical, int at, int size) {
  const int length = vertical ? c.width : c.height;
  const int from = std::max(at, 0), to = std::min(at + size, length);
  if (from >= to) return;
  const int x = vertical ? from : 0, y = vertical ? 0 : from;
  const int w = vertical ? to - from : c.width, h = vertical ? c.height : to - from;
  CopyRect(c.back, x, y, w, h, c.fresh, x, y, 0);
  PresentFrame(x, y, w, h, 0);
}

}  // namespace

void CurtainEffect(EffectContext& c, bool vertical) {
  const int first = vertical ? 1 : 0, last = vertical ? 52 : 62;
  const int32_t stepMs = c.durationMs / (vertical ? 50 : 60);
  const int length = vertical ? c.width : c.height;
  const int strips = length / kStripSize + 1;
  std::vector<int> opened(static_cast<size_t>(strips) + 1, 0);
  for (int t = first; t <= last; ++t) {
    const uint32_t start = platform::TickMs();
    for (int s = 0; s <= std::min(t, strips); ++s) {
      int& n = opened[size_t(s)];
      if (n == kCurtainSubSteps) continue;
      ++n;
      const int at = kStripSize * s;
      // Other variants mirror the whole schedule: strips from the far edge, each growing back.
      ShowBand(c, vertical, c.variant == 0 ? at : length - at - 2 * n, 2 * n);
    }
    if (!c.pacer.Wait(start, stepMs)) return;
  }
}

void BlindEffect(EffectContext& c, bool vertical) {
  const int32_t stepMs = c.durationMs / kStripSize;
  const int length = vertical ? c.width : c.height;
  // Variant 0 draws lines 1 .. 19 of each strip, the others lines 20 .. 1.
  const bool forward = c.variant == 0;
  const int steps = forward ? kStripSize - 1 : kStripSize;
  for (int step = 0; step < steps; ++step) {
    const int k = forward ? step + 1 : kStripSize - step;
    const uint32_t start = platform::TickMs();
    for (int line = k; line < length; line += kStripSize) ShowBand(c, vertical, line, 1);
    if (!c.pacer.Wait(start, stepMs)) return;
  }
}

void DrawPush(EffectContext& c, bool horizontal, int offset) {
  const int W = c.width, H = c.height, o = offset;
  if (horizontal) {
    if (c.variant == 0) {
      CopyRect(c.back, o, 0, W - o, H, c.old, 0, 0, 0);
      CopyRect(c.back, 0, 0, o, H, c.next, W - o, 0, 0);
    } else {
      CopyRect(c.back, 0, 0, W - o, H, c.old, o, 0, 0);
      CopyRect(c.back, W - o, 0, o, H, c.next, 0, 0, 0);
    }
  } else if (c.variant == 0) {
    CopyRect(c.back, 0, o, W, H - o, c.old, 0, 0, 0);
    CopyRect(c.back, 0, 0, W, o, c.next, 0, H - o, 0);
  } else {
    CopyRect(c.back, 0, 0, W, H - o, c.old, 0, o, 0);
    CopyRect(c.back, 0, H - o, W, o, c.next, 0, 0, 0);
  }
}

void PushEffect(EffectContext& c, bool horizontal) {
  const int64_t length = horizontal ? c.width : c.height;
  const uint32_t begin = platform::TickMs();
  for (;;) {
    const int64_t elapsed = platform::Elapsed(platform::TickMs(), begin);
    if (elapsed >= c.durationMs) return;
    DrawPush(c, horizontal, static_cast<int>(elapsed * length / c.durationMs));
    PresentScreen();
    if (!c.pacer.Wait(platform::TickMs(), 1)) return;
  }
}

}  // namespace nivar::graphics
