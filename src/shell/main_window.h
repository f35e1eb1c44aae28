// Creating the main window and what lives with it, and the window's share of the engine state:
// the display modes, the cursors and the hooks of later subsystems.
#pragma once

#include <memory>

#include "core/input_state.h"
#include "shell/cursors.h"
#include "shell/display_modes.h"
#include "shell/window_events.h"

namespace nivar {

class TextInputOverlay;

struct WindowState {
  DisplayModeState modes;
  CursorTable cursors;
  WindowHooks hooks;
  bool debugMode2 = false;
  // Draws the text input box over the frames the window receives.
  std::shared_ptr<TextInputOverlay> textInputOverlay;
};

WindowState& Window();

// Reads the screen and plane settings, checks them and the desktop, opens the window on
// Shell().display, loads the cursors and fixes the full-screen geometry. False after reporting
// why.
bool CreateMainWindow();

// Leaves the window: no more presentation from the window's side.
void DestroyMainWindow();

// Shows the text input box as it is now over the last frame (main thread): after it changed,
// opened or closed.
void RedrawTextInput();

}  // namespace nivar
