// Windowed and full-screen display: the mode state machine, the full-screen geometry and the
// mapping between client and game coordinates. Full screen keeps the desktop's own screen mode
// and shows the window image scaled; every number below is still that of the chosen screen mode,
// so presentation and input see the geometry a real mode change would give.
#pragma once

#include <cstdint>
#include <vector>

#include "core/input_state.h"
#include "platform/display.h"

namespace nivar {

enum DisplayMode : int32_t {
  kModeFullScreen = 1,
  kModeWindowed = 2,
  kModeDestroying = 3,
  kModeScaled = 4,  // a borderless window filling a desktop of the game's size
  kModeMovie = 5,   // the movie code's temporary screen mode
  kModeClosing = 6,
};

enum RequestedMode : int32_t { kRequestNone = 0, kRequestFullScreen = 1, kRequestWindow = 2 };

struct DisplayModeState {
  int32_t mode = kModeWindowed;
  int32_t previousMode = kModeWindowed;
  int32_t requestedMode = kRequestNone;
  // The user's preference, a global-save setting; the save subsystem reads and writes it here.
  int32_t fullScreenFlag = 0;
  int32_t desktopWidth = 0, desktopHeight = 0, desktopBits = 0;
  int32_t fullWidth = 0, fullHeight = 0, fullBits = 0;
  int32_t displayWidth = 0, displayHeight = 0;
  int32_t offsetX = 0, offsetY = 0;
  // The screen size the display shows while a screen mode of ours is in force (0: the desktop's).
  int32_t screenModeWidth = 0, screenModeHeight = 0;
};

// The first mode of the list whose width equals the game's, whose height is the smallest at
// least the game's, with 32 bits per pixel and 60 Hz (59 to 61 accepted); 0 x 0 when none.
platform::ScreenMode FindFullScreenMode(const std::vector<platform::ScreenMode>& modes,
                                        int32_t screenX, int32_t screenY);

struct DisplayArea {
  int32_t width = 0, height = 0, offsetX = 0, offsetY = 0;
};

// Where the picture goes inside the full screen, from the desktop's and the game's proportions.
DisplayArea ComputeDisplayArea(int32_t desktopWidth, int32_t desktopHeight, int32_t fullWidth,
                               int32_t fullHeight, int32_t screenX, int32_t screenY);

// Client to game coordinates and back, by the current mode and the shell's sizes.
GamePoint ClientToGame(GamePoint client);
GamePoint GameToClient(GamePoint game);

// Other threads read the mode (game coordinates), so it is written whole.
void SetDisplayMode(int32_t mode);

// Window creation: records the desktop, picks the full-screen mode and the display area.
void InitDisplayGeometry();

// The game screen plus the window frame, centred on the desktop (negative positions become 0).
void CentreWindow();

// The window messages of the display (main thread). Each returns the message's result.
intptr_t ToggleFullScreen();                               // 1024
intptr_t FitWindow();                                      // 1025
intptr_t ChangeScreenMode(int32_t width, int32_t height);  // 1026
intptr_t ShowCursorMessage(intptr_t show);                 // 1027
intptr_t FitScaled();                                      // 1028
// What the window does after the screen mode changed.
void HandleDisplayChange();

// Alt+Return: the switch, unless the configuration window is open or the mode is the scaled one.
void AltReturn();

// Tells the presentation the client size and the display area in force.
void PublishGeometry();

}  // namespace nivar
