// The cover editor (screen code 14): the player designs the cover of a comic volume, whose
// choices the story reads back from the cover's registers.
#pragma once

#include <cstdint>
#include <optional>

#include "archive/msvc_rand.h"
#include "graphics/plane.h"

namespace nivar::screens {

// The preset a cover opens with: covers 2 .. 8 have one; the others open as their registers say.
struct CoverPreset {
  int32_t position, back, person, frame;
};
std::optional<CoverPreset> CoverPresetFor(int32_t cover);

// `value` moved by `step` within 0 .. count - 1, going round at either end.
int32_t WrapCoverValue(int32_t value, int32_t step, int32_t count);

// Edits cover "_CoverNum[0]" (1 .. 9), drawing random covers from `rand`. First it offers the
// save screen, whose saves' thumbnails come from `snapshot`, unless the game was restored from a
// save made there. 1 when the player finished (or there was no cover to edit, which is
// reported), 0 when the quit flag ended it, 254 when the game went back to the title from the
// save screen.
int32_t CoverEditor(const graphics::Plane& snapshot, archive::MsvcRand& rand);

// Registers the editor for screen code 14, drawing from the script thread's generator as the
// scripts' Random does.
void StartCoverEditor();

}  // namespace nivar::screens
