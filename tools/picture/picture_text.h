// Words drawn into generated pictures with the engine's own glyph code, so that labels on the
// demo's buttons look like the game's text.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/bmp_format.h"

namespace nivar::picture {

// Draws UTF-8 `words` in the engine's first face at `size` points, top-left of the line at
// (x, y), in 0xRRGGBB with a dark outline, blended over the picture. False when the face
// cannot be made or the picture is too large for a plane.
bool DrawWords(graphics::Image& image, int x, int y, int size, uint32_t rgb,
               std::string_view words);

}  // namespace nivar::picture
