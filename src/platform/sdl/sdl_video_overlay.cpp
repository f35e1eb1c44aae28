#include <SDL.h>

#include "platform/video_overlay.h"

namespace nivar::platform {

bool DisplayShowsYuy2() {
  // Only the SDL display starts SDL's video; the headless one has no screen to show anything on.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const int drivers = SDL_GetNumRenderDrivers();
  for (int i = 0; i < drivers; ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
    for (Uint32 f = 0; f < info.num_texture_formats; ++f)
      if (info.texture_formats[f] == SDL_PIXELFORMAT_YUY2) return true;
  }
  return false;
}

}  // namespace nivar::platform
