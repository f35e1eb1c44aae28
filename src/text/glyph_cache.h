// Glyphs kept per (face id, character code), so a message redrawn on every tick rasterises each
// glyph once. Every call takes Locks().text; a pointer handed out stays valid while the caller
// holds that lock and asks for nothing else.
#pragma once

#include <cstdint>
#include <vector>

#include "text/glyph_source.h"

namespace nivar::text {

struct StoredGlyph {
  GlyphImage image;
  // The levels again, capped at 64, inside a border of zeros kBorder pixels wide, so drawing
  // reads the eight neighbours of any pixel of the outlined box without bounds checks.
  std::vector<uint8_t> bordered;
  static constexpr int kBorder = 2;
  int BorderedWidth() const { return image.width + 2 * kBorder; }
};

// The glyph with its bitmap; nullptr when the face has none (face 0, an unknown face).
const StoredGlyph* CachedGlyph(int face, uint16_t code);
// Drops the glyphs of a face that is being closed: the source may give its id to another face.
void ForgetFace(int face);
void ClearGlyphCache();

}  // namespace nivar::text
