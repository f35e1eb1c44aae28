// The save and load screens: the slots page by page, saving, loading and deleting them, and the
// ways to the other screens.
#pragma once

#include <cstdint>

#include "graphics/plane.h"

namespace nivar::screens {

// The next screen code: 0 back to the game, 2 the option-movie screen, 4 the load screen, 5 the
// configuration (which comes back here), 254 the game went back to the title, 255 the quit
// flag. `snapshot` is the game picture the saves' thumbnails are made from; `pictureMode` 0
// takes the cover editor's pictures.
int32_t SaveScreen(const graphics::Plane& snapshot, int32_t pictureMode);
// As the save screen, with 3 for the save screen; 254 also after a load. `loadMode` 1 takes
// the in-game pictures, anything else the title's.
int32_t LoadScreen(int32_t loadMode);

// Registers the save (3), load (4) and history (7) screens and lets scripts fix the save
// thumbnail.
void StartSlotAndHistoryScreens();

}  // namespace nivar::screens
