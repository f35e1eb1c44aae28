/*
 * Layout helpers read values and rectangles from the cached GameState lists, with 0 for any value
 * a list lacks. The drawing helpers choose between blending and copying by the source's mask flag.
 * FirstFontFamily saves the player's font choice, sets it to 0 and restores the saved value when
 * destroyed.
 */
#include "screens/screen_parts.h"

#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/pixel_ops.h"
#include "screens/screens.h"

namespace nivar::screens {

int32_t LayoutValue(std::string_view key, size_t i) {
  const std::vector<int32_t>& list = GameStateList(key);
  return i < list.size() ? list[i] : 0;
}

LayoutRect LayoutRectOf(std::string_view key) {
  return {LayoutValue(key, 0), LayoutValue(key, 1), LayoutValue(key, 2), LayoutValue(key, 3)};
}

text::TextBox TextBoxOf(std::string_view key) {
  const LayoutRect r = LayoutRectOf(key);
  // Fields map one to one: left, top, right, bottom.
  return {r.left, r.top, r.right, r.bottom};
}

void DrawPart(graphics::Plane& target, int dx, int dy, int w, int h, const graphics::Plane& source,
              int sx, int sy) {
  // A masked source is blended at full strength 255; any other source is copied with its mask
  // ignored.
  if (source.MaskFlg == graphics::kMaskUsed)
    graphics::BlendMasked(target, dx, dy, w, h, source, sx, sy, 255);
  else
    graphics::CopyRect(target, dx, dy, w, h, source, sx, sy, graphics::kCopyNoMask);
}

void DrawPicture(graphics::Plane& target, const graphics::Plane& picture) {
  DrawPart(target, 0, 0, graphics::PlaneWidth(picture), graphics::PlaneHeight(picture), picture, 0,
           0);
}

void CopyPlane(graphics::Plane& target, const graphics::Plane& source) {
  // The size comes from the source, so the target must be at least as large.
  graphics::CopyRect(target, 0, 0, graphics::PlaneWidth(source), graphics::PlaneHeight(source),
                     source, 0, 0, 0);
}

// The choice is saved before it is overwritten with 0.
FirstFontFamily::FirstFontFamily() : saved_(LoadShared(Settings().fontChoice)) {
  StoreShared(Settings().fontChoice, int32_t{0});
}

FirstFontFamily::~FirstFontFamily() {
  StoreShared(Settings().fontChoice, saved_);
}

}  // namespace nivar::screens
