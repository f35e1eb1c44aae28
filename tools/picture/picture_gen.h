// Pictures drawn from a short description, for the demo game, tests and default pictures:
//   "640x480; fill #203040; vgrad #000000 #4060a0; rect 10 10 100 50 #ff0000;
//    circle 320 240 50 #00ff0080; checker 16 #ffffff #c0c0c0; hgrad #ff000000 #ff0000ff"
// The size comes first; colours are #RRGGBB or #RRGGBBAA (alpha 255 when left out).
#pragma once

#include <string>
#include <string_view>

#include "graphics/bmp_format.h"

namespace nivar::picture {

// False with `error` naming the bad step.
bool GeneratePicture(std::string_view description, graphics::Image* image, std::string* error);

}  // namespace nivar::picture
