/*
 * Draws one star by adding the 14 x 14 kStarStamp onto a three-byte-per-pixel plane. StampStar
 * first rejects unknown colour modes and positions outside the limits or the plane. It then walks
 * the stamp's rows: the white centre is added to all three bytes, and each other cell to one
 * colour byte, every sum saturating at 255. StarStrength supplies the scale.
 */
#include "graphics/star_stamp.h"

#include <algorithm>

namespace nivar::graphics {

namespace {

constexpr uint8_t kCentre = 255;
constexpr int kEdgeMargin = 15;

uint8_t AddCapped(uint8_t byte, int add) {
  // The sum is computed as an int and capped; for example, 200 + 100 stores 255.
  return static_cast<uint8_t>(std::min(255, byte + add));
}

}  // namespace

// clang-format off
const uint8_t kStarStamp[kStarStampSize][kStarStampSize] = {
    {0,  0,  0,  0,   0,   0,   0,   0,   0,   0,  0,  0,  0, 0},
    {0,  0,  0,  0,   0,  30,  45,  45,  30,   0,  0,  0,  0, 0},
    {0,  0,  0,  0,  30,  45,  65,  65,  45,  30,  0,  0,  0, 0},
    {0,  0,  0, 30,  45,  65,  90,  90,  65,  45, 30,  0,  0, 0},
    {0,  0, 30, 45,  65,  90, 130, 130,  90,  65, 45, 30,  0, 0},
    {0, 30, 45, 65,  90, 130, 165, 165, 130,  90, 65, 45, 30, 0},
    {0, 45, 65, 90, 130, 165, 190, 190, 165, 130, 90, 65, 45, 0},
    {0, 45, 65, 90, 130, 165, 255, 190, 165, 130, 90, 65, 45, 0},
    {0, 30, 45, 65,  90, 130, 165, 165, 130,  90, 65, 45, 30, 0},
    {0,  0, 30, 45,  65,  90, 130, 130,  90,  65, 45, 30,  0, 0},
    {0,  0,  0, 30,  45,  65,  90,  90,  65,  45, 30,  0,  0, 0},
    {0,  0,  0,  0,  30,  45,  65,  65,  45,  30,  0,  0,  0, 0},
    {0,  0,  0,  0,   0,  30,  45,  45,  30,   0,  0,  0,  0, 0},
    {0,  0,  0,  0,   0,   0,   0,   0,   0,   0,  0,  0,  0, 0},
};
// clang-format on

int StarStrength(int32_t life) {
  // Strength rises linearly and then jumps: life 10 gives 60, life 20 gives 120, and life 21 or
  // more gives 255.
  return life <= 20 ? 6 * life : 255;
}

void StampStar(Plane& target, int x, int y, int strength, int colourMode, int limitWidth,
               int limitHeight) {
  if (colourMode < 0 || colourMode > 2) return;
  if (x < 0 || y < 0 || x >= limitWidth - kEdgeMargin || y >= limitHeight - kEdgeMargin) return;
  // The comparison is > rather than >=, so x = width - 14 is accepted and the stamp's last column
  // lands on width - 1.
  if (x > PlaneWidth(target) - kStarStampSize || y > PlaneHeight(target) - kStarStampSize) return;
  // Planes hold blue, green, red.
  const int byte = 2 - colourMode;
  // At full strength 255, the centre adds 254 to each byte.
  const int white = strength * 255 / 256;
  for (int row = 0; row < kStarStampSize; ++row) {
    uint8_t* pixel = ColorRow(target, y + row) + size_t(x) * 3;
    for (int column = 0; column < kStarStampSize; ++column, pixel += 3) {
      const uint8_t c = kStarStamp[row][column];
      if (c == kCentre) {
        for (int k = 0; k < 3; ++k) pixel[k] = AddCapped(pixel[k], white);
      } else {
        // For example, a cell of 190 at strength 120 adds 89 to the chosen byte.
        pixel[byte] = AddCapped(pixel[byte], c * strength / 256);
      }
    }
  }
}

}  // namespace nivar::graphics
