// The star's picture: a 14 x 14 stamp added onto a plane, brighter the longer the star lives.
#pragma once

#include <cstdint>

#include "graphics/plane.h"

namespace nivar::graphics {

inline constexpr int kStarStampSize = 14;

// The stamp's cells, rows top to bottom; the one 255 is the white centre.
extern const uint8_t kStarStamp[kStarStampSize][kStarStampSize];

// A star fades in over the last 20 of its life.
int StarStrength(int32_t life);

// Adds the stamp with its top-left corner at (x, y), y counted from the top: the centre cell
// adds strength * 255 / 256 to all three colour bytes, every other cell c adds c * strength / 256
// to the byte of `colourMode` (0 red, 1 green, 2 blue), each sum capped at 255. Nothing is drawn
// for another colour mode, for a corner outside 0 <= x < limitWidth - 15, 0 <= y < limitHeight
// - 15, or for a stamp that would not fit inside the target.
void StampStar(Plane& target, int x, int y, int strength, int colourMode, int limitWidth,
               int limitHeight);

}  // namespace nivar::graphics
