// The rule blend of the wipes: a grey rule picture decides, byte by byte, how far a pixel has
// gone from the picture still shown to the one being revealed. Bytes whose rule value r lies at
// or below the level h are revealed, those at h + 64 or above still shown, and the 63 values
// between form a soft edge.
#pragma once

#include <cstdint>

#include "graphics/plane.h"

namespace nivar::graphics {

// The weight of the shown picture for rule value r at level h: 0 revealed .. 255 shown.
inline constexpr int RuleWeight(int r, int h) {
  if (r >= h + 64) return 255;
  if (r <= h) return 0;
  return 4 * (r - h) - 1;
}

// One colour byte: T[revealed][255 - k] + T[shown][k] with k = RuleWeight(r, h).
uint8_t RuleBlendByte(uint8_t revealed, uint8_t shown, int r, int h);

// The rectangle (x, y, w, h) of dst := the rule blend of `revealed` over `shown` at `level`, all
// four planes at the same position; r is the rule byte, or 255 minus it when `brightFirst`. The
// rectangle is cut to dst, revealed and shown; a rule picture smaller than the rectangle lends
// its last column and row to the positions beyond it. dst may be one of the sources.
int RuleBlend(Plane& dst, const Plane& revealed, const Plane& shown, const Plane& rule, int x,
              int y, int w, int h, int level, bool brightFirst);

}  // namespace nivar::graphics
