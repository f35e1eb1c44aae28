// Whether the display can show pictures in the packed YUY2 format of video overlays.
#pragma once

namespace nivar::platform {

// False without a real window (headless runs), and where no renderer takes YUY2 pictures.
bool DisplayShowsYuy2();

}  // namespace nivar::platform
