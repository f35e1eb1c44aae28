#pragma once

#include <SDL_scancode.h>

namespace nivar::platform {

// The DirectInput code of an SDL scancode; -1 for keys the engine does not know.
int DirectInputCode(SDL_Scancode scancode);

}  // namespace nivar::platform
