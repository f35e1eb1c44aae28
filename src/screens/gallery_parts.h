// What the three galleries share: the unlock state read from registers, whole-screen copies and
// regions of a picture picked by a mask code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/plane.h"

namespace nivar::screens {

// "@Clear[5]" holds a non-zero value: the game has been cleared.
bool GameCleared();
// The register exists (a lookup that reports nothing when it does not).
bool RegisterExists(std::string_view name);
// The register exists as an integer register and holds `value`.
bool RegisterHolds(std::string_view name, int32_t value);

// The colour of a screen-size picture, its mask left alone.
void CopyWholeColour(graphics::Plane& target, const graphics::Plane& picture);
// The colour of `over` wherever the screen-size mask holds `code`.
void DrawRegion(graphics::Plane& target, const graphics::Plane& over, const graphics::Plane& mask,
                int32_t code);

// The rectangle the code covers in a mask, top-down screen terms, edges inclusive.
struct MaskBounds {
  bool found = false;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
MaskBounds FindMaskBounds(const graphics::Plane& mask, int32_t code);

// "<prefix><number><suffix>", the pages' pictures counted from 1.
std::string PagePicture(std::string_view prefix, int32_t number, std::string_view suffix);

}  // namespace nivar::screens
