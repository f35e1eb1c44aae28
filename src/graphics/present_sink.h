// Where finished frames go: the shell connects the platform window here at start-up, and tells
// the presentation the window's geometry whenever the display mode changes.
#pragma once

#include <cstdint>
#include <functional>

#include "graphics/graphics_state.h"

namespace nivar::graphics {

// Receives the whole window image (bottom-up BGR) after each presentation, from any thread.
using FrameSink =
    std::function<void(const uint8_t* bottomUpBgr, int width, int height, int stride)>;

void SetFrameSink(FrameSink sink);
void SetDisplayGeometry(const DisplayGeometry& geometry);

}  // namespace nivar::graphics
