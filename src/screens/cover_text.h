// The texts drawn on covers: fonts of a fixed size and weight in the player's chosen family, and
// single lines laid out glyph by glyph.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/plane.h"
#include "text/font.h"

namespace nivar::screens {

// A font in the family chosen in the configuration ("黑体" or "宋体"), released with the object.
// One whose face cannot be made measures as empty and draws nothing.
class CoverFont {
 public:
  CoverFont(int32_t size, int32_t weight);
  ~CoverFont();
  CoverFont(const CoverFont&) = delete;
  CoverFont& operator=(const CoverFont&) = delete;
  const text::FontRecord& record() const { return font_; }

 private:
  text::FontRecord font_;
};

// The width of `text` (GBK, up to its first NUL): the sum of the characters' advances.
int32_t LineWidth(const text::FontRecord& font, std::string_view text);
// One line with its top at y, in `rgb` with a black outline; the mask rises under the characters
// where the plane has one, so the text shows through a clear mask.
void DrawLine(graphics::Plane& plane, const text::FontRecord& font, std::string_view text,
              int32_t x, int32_t y, uint32_t rgb);

}  // namespace nivar::screens
