/*
 * Makes the fonts for cover texts and lays single lines out glyph by glyph. ForEachCharacter cuts
 * the text into characters using the byte counts from text::CharacterBytes. LineWidth adds up
 * their advances, and DrawLine draws them one after another, moving the pen by each advance. Both
 * add in 64 bits and clamp to the int32 range, so a long line cannot overflow the pen position.
 */
#include "screens/cover_text.h"

#include <algorithm>
#include <limits>

#include "core/shared_value.h"
#include "core/user_settings.h"
#include "text/glyph.h"

namespace nivar::screens {
namespace {

int32_t ClampX(int64_t x) {
  return static_cast<int32_t>(std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

template <typename F>
void ForEachCharacter(std::string_view text, F&& f) {
  // The loop ends as soon as CharacterBytes gives 0 or less for what remains.
  for (int n = text::CharacterBytes(text); n > 0; n = text::CharacterBytes(text)) {
    f(text.substr(0, static_cast<size_t>(n)));
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

CoverFont::CoverFont(int32_t size, int32_t weight) {
  text::FontParams params;
  params.size = size;
  params.weight = weight;
  // The line height is the font size itself.
  params.lineHeight = size;
  // A nonzero font choice picks the Song face, and zero picks Hei.
  params.face = LoadShared(Settings().fontChoice) != 0 ? text::kFaceSong : text::kFaceHei;
  font_ = text::CreateFontRecord(params);
}

CoverFont::~CoverFont() {
  text::FreeFontRecord(font_);
}

int32_t LineWidth(const text::FontRecord& font, std::string_view text) {
  int64_t width = 0;
  ForEachCharacter(text,
                   [&](std::string_view c) { width += text::MeasureGlyph(font, c, 0).advance; });
  return ClampX(width);
}

void DrawLine(graphics::Plane& plane, const text::FontRecord& font, std::string_view text,
              int32_t x, int32_t y, uint32_t rgb) {
  int64_t at = x;
  ForEachCharacter(text, [&](std::string_view c) {
    // Only the position passed to each glyph is clamped; the running sum stays 64-bit.
    at += text::DrawGlyph(font, plane, c, ClampX(at), y, rgb, 0x000000, 255).advance;
  });
}

}  // namespace nivar::screens
