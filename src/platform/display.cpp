/*
 * Reports a real window as possible when DISPLAY or WAYLAND_DISPLAY is set and non-empty.
 */
#include "platform/display.h"

#include <cstdlib>

namespace nivar::platform {

bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace nivar::platform
