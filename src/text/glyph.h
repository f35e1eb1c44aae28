// Measuring one character and drawing its glyph into a plane.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/plane.h"
#include "text/font.h"

namespace nivar::text {

// x: where the black box starts; top: the box's top row above the baseline; kind: 1 one-byte,
// 2 two-byte (for the spaces 0x20 and 0x81 0x40: 1 half space, 2 full space, nothing drawn);
// advance: to the next character, letter spacing included; width: origin x plus the black
// box's width rounded up to a multiple of 4.
struct GlyphResult {
  int32_t x = 0, top = 0, kind = 0, advance = 0, width = 0;
};

GlyphResult MeasureGlyph(const FontRecord& font, std::string_view text, int32_t x);
// y is the top of the line; the baseline lies font.ascent below it. Every write is clipped
// to the plane's current width and height.
GlyphResult DrawGlyph(const FontRecord& font, graphics::Plane& plane, std::string_view text,
                      int32_t x, int32_t y, uint32_t textRgb, uint32_t outlineRgb,
                      int32_t maxAlpha);
GlyphResult DrawGlyphBlended(const FontRecord& font, graphics::Plane& plane, std::string_view text,
                             int32_t x, int32_t y, uint32_t textRgb, uint32_t outlineRgb,
                             int32_t maxAlpha, bool writeMask);
// Writes every pixel of the glyph's cell, without outline or mask.
GlyphResult DrawGlyphOpaque(const FontRecord& font, graphics::Plane& plane, std::string_view text,
                            int32_t x, int32_t y, uint32_t textRgb, uint32_t backgroundRgb);

// Bytes of the character at the start of `text`: 0 at the end (NUL, empty, a lead byte
// before NUL), 1 or 2.
int CharacterBytes(std::string_view text);

// T2[i][j] = min(255, floor(i * j / 256)) for bytes i and j; the product never exceeds 255 * 256.
inline constexpr uint32_t T2(uint32_t i, uint32_t j) {
  return (i * j) >> 8;
}

}  // namespace nivar::text
