// Pictures drawn from a short description, for the demo game, tests and default pictures:
//   "640x480; fill #203040; vgrad #000000 #4060a0; rect 10 10 100 50 #ff0000;
//    circle 320 240 50 #00ff0080; checker 16 #ffffff #c0c0c0; hgrad #ff000000 #ff0000ff"
// The size comes first; colours are #RRGGBB or #RRGGBBAA (alpha 255 when left out).
// "alpha X Y W H N" sets the alpha of a rectangle to N (0 .. 255) and leaves its colour.
// "text X Y SIZE #RRGGBB words" writes the words (UTF-8) with the top-left of their line at
// (X, Y), when the caller hands in something that draws text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "graphics/bmp_format.h"

namespace nivar::picture {

// Draws UTF-8 `words` into the picture in colour 0xRRGGBB, `size` points; false when it cannot.
using TextDrawer = std::function<bool(graphics::Image& image, int x, int y, int size, uint32_t rgb,
                                      std::string_view words)>;

// False with `error` naming the bad step.
bool GeneratePicture(std::string_view description, graphics::Image* image, std::string* error,
                     const TextDrawer& drawText = nullptr);

}  // namespace nivar::picture
