// Small pieces the save, load and history screens share: layout values from "GameState" lists
// and drawing pictures or parts of them onto pages.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/plane.h"
#include "text/plane_text.h"

namespace nivar::screens {

// Value `i` of a "GameState" list; 0 where the list is shorter.
int32_t LayoutValue(std::string_view key, size_t i);

struct LayoutRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};
// The first four values of a list as left, top, right, bottom.
LayoutRect LayoutRectOf(std::string_view key);
text::TextBox TextBoxOf(std::string_view key);

// Draws a part of `source` at (dx, dy): blended by its own alpha when it carries one, else
// copied.
void DrawPart(graphics::Plane& target, int dx, int dy, int w, int h, const graphics::Plane& source,
              int sx, int sy);
// The whole of `picture` over `target` from the top-left corner.
void DrawPicture(graphics::Plane& target, const graphics::Plane& picture);

// Copies one screen-size plane into another of the same size.
void CopyPlane(graphics::Plane& target, const graphics::Plane& source);

// Forces the player's font choice to the first family while it lives.
class FirstFontFamily {
 public:
  FirstFontFamily();
  ~FirstFontFamily();
  FirstFontFamily(const FirstFontFamily&) = delete;
  FirstFontFamily& operator=(const FirstFontFamily&) = delete;

 private:
  int32_t saved_;
};

}  // namespace nivar::screens
