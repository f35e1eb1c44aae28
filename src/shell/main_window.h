// Creating the main window and what lives with it (planes, display surfaces, the picture pack).
#pragma once

namespace nivar {

// Reads the screen and plane settings, checks them and the desktop, opens the window on
// Shell().display. False after reporting why.
bool CreateMainWindow();

// Leaves the window: no more presentation from the window's side.
void DestroyMainWindow();

}  // namespace nivar
