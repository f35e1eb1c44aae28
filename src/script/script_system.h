// Starting the script system and resetting the game for a new play-through.
#pragma once

#include <cstdint>
#include <string_view>

namespace nivar::script {

// What the start needs of the main window: the primary display's width, the game window's
// width (WindowXsize) and the user's full-screen setting, which the start may set to 1.
struct ScriptWindow {
  int desktopWidth = 0;
  int windowWidth = 0;
  int32_t* fullScreen = nullptr;
};

// Reads the settings, opens the script pack (when both a folder and a name are given), resets
// the game, loads "IniScriptPri.dat" into thread 0 and starts it. False after reporting when the
// pack or the primary script cannot be read.
bool StartScriptSystem(const ScriptWindow& window, std::string_view scriptFolder,
                       std::string_view packName);

// Clears everything that belongs to one play-through; global registers stay.
void ResetGame();

// The debug access codes (build settings).
int32_t TraceAccessCode();
int32_t DebugWindowAccessCode();

}  // namespace nivar::script
