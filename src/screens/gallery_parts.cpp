/*
 * Answers the galleries' unlock questions from script registers, copies screen-size planes, and
 * finds where a mask code lies. Both register checks test the register's type before reading it,
 * so an absent register, or one that is not an integer, never counts as unlocked.
 */
#include "screens/gallery_parts.h"

#include <algorithm>

#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "script/registers.h"

namespace nivar::screens {

bool GameCleared() {
  constexpr std::string_view kCleared = "@Clear[5]";
  return script::RegisterType(kCleared) == script::kRegInt && script::IntRead(kCleared) != 0;
}

bool RegisterExists(std::string_view name) {
  // Any non-negative type counts as present; the lookup reports absence as a negative type.
  return script::RegisterType(name) >= 0;
}

bool RegisterHolds(std::string_view name, int32_t value) {
  return script::RegisterType(name) == script::kRegInt && script::IntRead(name) == value;
}

void CopyWholeColour(graphics::Plane& target, const graphics::Plane& picture) {
  const graphics::PlaneConfig& c = graphics::Graphics().config;
  graphics::CopyRect(target, 0, 0, c.windowWidth, c.windowHeight, picture, 0, 0,
                     graphics::kCopyNoMask);
}

void DrawRegion(graphics::Plane& target, const graphics::Plane& over, const graphics::Plane& mask,
                int32_t code) {
  // The region spans the mask plane's own size, so `over` and `target` must be at least that
  // large.
  graphics::DrawMaskedRegion(target, 0, 0, graphics::PlaneWidth(mask), graphics::PlaneHeight(mask),
                             over, mask, code);
}

MaskBounds FindMaskBounds(const graphics::Plane& mask, int32_t code) {
  MaskBounds b;
  // No mask bits, an empty size, or a size the mask buffer cannot hold all return found == false
  // without scanning.
  if (mask.maskBits == nullptr) return b;
  const int32_t w = graphics::PlaneWidth(mask), h = graphics::PlaneHeight(mask);
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > mask.maskCapacity)
    return b;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (mask.maskBits[graphics::MaskOffset(mask, x, y)] != code) continue;
      // Top is fixed by the first hit, and bottom can simply take y because rows are scanned
      // downward. For example, hits at (5,2) then (3,4) give left 3, top 2, right 5, bottom 4.
      if (!b.found) {
        b = {true, x, y, x, y};
        continue;
      }
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.bottom = y;
    }
  }
  return b;
}

std::string PagePicture(std::string_view prefix, int32_t number, std::string_view suffix) {
  // For example, ("PIC", 3, "A") gives "PIC3A".
  return std::string(prefix) + std::to_string(number) + std::string(suffix);
}

}  // namespace nivar::screens
