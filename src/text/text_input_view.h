// The engine's text input box as the window shows it: opened with a font made for the display,
// and drawn over each frame while it is open. Main thread, except DrawTextInput.
#pragma once

#include <cstdint>

#include "text/text_input.h"

namespace nivar::text {

// Opens the box with the set-up instruction's settings. False when it is already open, or after
// reporting when its font cannot be made.
bool OpenTextInput(const TextInputDisplay& display);

// Where the open box lies in the window.
TextInputRect TextInputArea();

// Draws the open box into a window image (bottom-up BGR rows); any thread.
void DrawTextInput(uint8_t* bottomUpBgr, int width, int height, int stride);

}  // namespace nivar::text
