/*
 * Switches the main window between windowed, full-screen, scaled and movie modes, and keeps the
 * full-screen geometry that presentation and input read. InitDisplayGeometry records the desktop,
 * picks a full-screen mode with FindFullScreenMode and places the picture with ComputeDisplayArea;
 * PublishGeometry then hands those numbers and the window's client size to graphics. The window
 * messages change the mode and the screen mode, then run HandleDisplayChange, which sets the
 * border and size through FitWindow or CentreWindow and clears the pending request. Each change
 * runs under a PresentationHold, and when the full-screen flag is set one frame is presented after
 * the hold ends.
 */
#include "shell/display_modes.h"

#include <algorithm>
#include <string>

#include "core/report.h"
#include "graphics/compose.h"
#include "graphics/graphics_state.h"
#include "graphics/present_sink.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

namespace nivar {
namespace {

// Reported when a screen mode change fails and when ChangeScreenMode is asked for a non-positive
// size.
constexpr char kModeChangeFailed[] = "DirectDraw无法更改显示器";

DisplayModeState& Modes() {
  return Window().modes;
}

platform::Display& Screen() {
  return *Shell().display;
}

// Nothing is presented while the screen changes under the picture.
class PresentationHold {
 public:
  // This is a counter rather than a flag, so holds nest: ToggleFullScreen holds while
  // HandleDisplayChange takes its own, and the count returns to its old value only when both have
  // ended.
  PresentationHold() { graphics::Graphics().quitCounter.fetch_add(1); }
  ~PresentationHold() { graphics::Graphics().quitCounter.fetch_sub(1); }
  PresentationHold(const PresentationHold&) = delete;
  PresentationHold& operator=(const PresentationHold&) = delete;
};

struct Size {
  int32_t width, height;
};

// The desktop as the window sees it now: a screen mode of ours replaces the real one.
Size CurrentDesktop() {
  const DisplayModeState& m = Modes();
  if (m.screenModeWidth > 0 && m.screenModeHeight > 0)
    return {m.screenModeWidth, m.screenModeHeight};
  return {m.desktopWidth, m.desktopHeight};
}

void PresentOnce() {
  const ShellState& s = Shell();
  graphics::PresentFrame(0, 0, s.screenX, s.screenY, 0);
}

// The screen mode (width x height) over the whole display, or the desktop's own with 0 x 0.
bool SetScreenMode(int32_t width, int32_t height) {
  DisplayModeState& m = Modes();
  std::string error;
  // A zero or negative side on either axis means the desktop's own mode, so 0 x 0 leaves full
  // screen.
  const bool on = width > 0 && height > 0;
  if (!Screen().SetFullScreen(on, &error)) {
    ReportError(kModeChangeFailed);
    return false;
  }
  // These are recorded only after success, so CurrentDesktop keeps the old size when the change
  // fails.
  m.screenModeWidth = on ? width : 0;
  m.screenModeHeight = on ? height : 0;
  return true;
}

bool RefreshNear(int rate) {
  return rate >= 59 && rate <= 61;
}

}  // namespace

platform::ScreenMode FindFullScreenMode(const std::vector<platform::ScreenMode>& modes,
                                        int32_t screenX, int32_t screenY) {
  platform::ScreenMode best;
  for (const platform::ScreenMode& mode : modes) {
    if (mode.width != screenX || mode.height < screenY || mode.bitsPerPixel != 32 ||
        !RefreshNear(mode.refreshRate))
      continue;
    // A width of 0 in best means nothing has been kept yet. The strict comparison keeps the first
    // of several modes with the same height. For example, a 640 x 480 game with modes 640 x 512,
    // 640 x 480 and 640 x 480 again gives the first 640 x 480.
    if (best.width == 0 || mode.height < best.height) best = mode;
  }
  return best;
}

DisplayArea ComputeDisplayArea(int32_t desktopWidth, int32_t desktopHeight, int32_t fullWidth,
                               int32_t fullHeight, int32_t screenX, int32_t screenY) {
  DisplayArea area{fullWidth, fullHeight, 0, 0};
  // A desktop or game narrower than 16 pixels has no aspect class.
  if (desktopWidth < 16 || screenX < 16) return area;
  // This is the height per sixteenth of the width, in whole steps. 1920 x 1080 gives 1080 / 120 =
  // 9, 1920 x 1200 gives 10 and 1600 x 1200 gives 12; a 640 x 480 game gives g = 12.
  const int32_t m = desktopHeight / (desktopWidth / 16);
  const int32_t g = screenY / (screenX / 16);
  if (m == g) {
    // In the same class the picture keeps the full height and only the game screen is centred
    // vertically: a 640 x 512 mode for a 480-line game gives offsetY 16.
    if (fullHeight != screenY) area.offsetY = (fullHeight - screenY) / 2;
  } else if (m == 10 || m == 12) {
    area.height = static_cast<int32_t>(static_cast<double>(screenY) / screenX * fullWidth);
    area.offsetY = (fullHeight - area.height) / 2;
  }
  return area;
}

GamePoint ClientToGame(GamePoint client) {
  DisplayModeState& m = Modes();
  const ShellState& s = Shell();
  // When windowed, the client area is the game screen, so the point passes unchanged.
  if (LoadShared(m.mode) == kModeWindowed) return client;
  // In full screen the game screen is centred in the full size: fullWidth 800 with screenX 640
  // moves x left by 80.
  if (m.fullWidth != s.windowX) client.x -= (m.fullWidth - s.screenX) / 2;
  if (m.fullHeight != s.windowY) client.y -= (m.fullHeight - s.screenY) / 2;
  return client;
}

GamePoint GameToClient(GamePoint game) {
  DisplayModeState& m = Modes();
  const ShellState& s = Shell();
  if (LoadShared(m.mode) == kModeWindowed) return game;
  // This is the inverse of ClientToGame and adds the same centring offsets.
  if (m.fullWidth != s.windowX) game.x += (m.fullWidth - s.screenX) / 2;
  if (m.fullHeight != s.windowY) game.y += (m.fullHeight - s.screenY) / 2;
  return game;
}

void SetDisplayMode(int32_t mode) {
  StoreShared(Modes().mode, mode);
}

void InitDisplayGeometry() {
  DisplayModeState& m = Modes();
  const ShellState& s = Shell();
  const platform::DesktopInfo desktop = Screen().Desktop();
  m.desktopWidth = desktop.width;
  m.desktopHeight = desktop.height;
  m.desktopBits = desktop.bitsPerPixel;
  platform::ScreenMode full = FindFullScreenMode(Screen().ScreenModes(), s.screenX, s.screenY);
  // The picture is scaled onto the desktop rather than the screen switched, so a mode the
  // display does not list is still shown; without one, full screen is the game's own size.
  if (full.width == 0) full = {s.screenX, s.screenY, 32, 60};
  m.fullWidth = full.width;
  m.fullHeight = full.height;
  m.fullBits = full.bitsPerPixel;
  // The area is computed from the chosen full size, which after the fallback equals the game's own
  // size.
  const DisplayArea area = ComputeDisplayArea(m.desktopWidth, m.desktopHeight, m.fullWidth,
                                              m.fullHeight, s.screenX, s.screenY);
  m.displayWidth = area.width;
  m.displayHeight = area.height;
  m.offsetX = area.offsetX;
  m.offsetY = area.offsetY;
  PublishGeometry();
}

void PublishGeometry() {
  const DisplayModeState& m = Modes();
  const platform::WindowShape shape = Screen().Shape();
  graphics::DisplayGeometry geometry;
  geometry.mode = m.mode;
  geometry.displayWidth = m.displayWidth;
  geometry.displayHeight = m.displayHeight;
  geometry.offsetX = m.offsetX;
  geometry.offsetY = m.offsetY;
  // The full size given to graphics is the window's client size as it is now, not fullWidth x
  // fullHeight.
  geometry.fullWidth = shape.clientWidth;
  geometry.fullHeight = shape.clientHeight;
  graphics::SetDisplayGeometry(geometry);
}

intptr_t ToggleFullScreen() {
  DisplayModeState& m = Modes();
  bool toFullScreen = false;
  {
    PresentationHold hold;
    // Only full screen and windowed toggle. The scaled, movie and closing modes return 0
    // unchanged, and the hold ends with the scope.
    if (m.mode == kModeFullScreen) {
      SetDisplayMode(kModeWindowed);
      // The request tells HandleDisplayChange which border and full-screen flag to apply; it
      // clears the request once it has fitted the window.
      m.requestedMode = kRequestWindow;
    } else if (m.mode == kModeWindowed) {
      SetDisplayMode(kModeFullScreen);
      m.requestedMode = kRequestFullScreen;
      toFullScreen = true;
    } else {
      return 0;
    }
    // Going to full screen switches to the chosen full-screen size; going to windowed returns to
    // the desktop's own mode.
    if (!SetScreenMode(toFullScreen ? m.fullWidth : 0, toFullScreen ? m.fullHeight : 0)) return 0;
    // Our own mode change announces nothing, so the window follows it at once.
    HandleDisplayChange();
    if (toFullScreen) {
      // After HandleDisplayChange has fitted the window, full screen pins it to the origin at the
      // full size and publishes that geometry.
      Screen().SetPosition(0, 0);
      Screen().SetClientSize(m.fullWidth, m.fullHeight);
      PublishGeometry();
    }
  }
  // The frame is presented after the hold has ended, as nothing is presented while it lasts.
  if (m.fullScreenFlag == 1) PresentOnce();
  return 1;
}

void HandleDisplayChange() {
  DisplayModeState& m = Modes();
  if (m.mode == kModeDestroying) return;
  {
    PresentationHold hold;
    if (m.requestedMode == kRequestFullScreen) {
      // A full-screen request keeps the scaled mode instead of replacing it.
      if (m.mode != kModeScaled) SetDisplayMode(kModeFullScreen);
      Screen().SetBordered(false);
      m.fullScreenFlag = 1;
    } else if (m.requestedMode == kRequestWindow) {
      SetDisplayMode(kModeWindowed);
      Screen().SetBordered(true);
      m.fullScreenFlag = 0;
    } else if (m.mode == kModeWindowed) {
      Screen().SetBordered(true);
    } else {
      Screen().SetBordered(false);
      m.fullScreenFlag = 1;
    }
    FitWindow();
    // The request is cleared after fitting, so a later change with no request is handled by the
    // current mode alone.
    m.requestedMode = kRequestNone;
    Screen().Raise();
  }
  if (m.fullScreenFlag == 1) PresentOnce();
}

void CentreWindow() {
  const ShellState& s = Shell();
  const Size desktop = CurrentDesktop();
  const platform::FrameBorders b = Screen().Borders();
  // The client size is set first, so the outer size is that client plus the frame. With a 1920 x
  // 1080 desktop, a 640 x 480 game and borders 1, 1, 30, 1, the outer size is 642 x 511 and the
  // window goes to (639, 284).
  Screen().SetClientSize(s.screenX, s.screenY);
  const int32_t outerW = s.screenX + b.left + b.right;
  const int32_t outerH = s.screenY + b.top + b.bottom;
  Screen().SetPosition(std::max(0, (desktop.width - outerW) / 2),
                       std::max(0, (desktop.height - outerH) / 2));
  PublishGeometry();
}

intptr_t FitWindow() {
  DisplayModeState& m = Modes();
  const ShellState& s = Shell();
  const Size desktop = CurrentDesktop();
  // A game narrower than the desktop is centred, keeping whatever border it has; otherwise the
  // window covers the desktop from the origin without a frame.
  if (s.screenX < desktop.width) {
    CentreWindow();
    return 0;
  }
  Screen().SetBordered(false);
  Screen().SetPosition(0, 0);
  // If the game is also shorter than the desktop and a full size is known, the window takes the
  // full size and sets the full-screen flag; otherwise it is exactly the game screen.
  if (s.screenY < desktop.height && m.fullWidth > 0 && m.fullHeight > 0) {
    Screen().SetClientSize(m.fullWidth, m.fullHeight);
    m.fullScreenFlag = 1;
  } else {
    Screen().SetClientSize(s.screenX, s.screenY);
  }
  PublishGeometry();
  return 0;
}

intptr_t ChangeScreenMode(int32_t width, int32_t height) {
  DisplayModeState& m = Modes();
  const ShellState& s = Shell();
  // From a normal mode, the current mode is remembered in previousMode before switching to the
  // requested size.
  if (m.mode == kModeFullScreen || m.mode == kModeWindowed || m.mode == kModeScaled) {
    if (width <= 0 || height <= 0) {
      ReportError(kModeChangeFailed);
      return 0;
    }
    m.previousMode = m.mode;
    Screen().SetBordered(false);
    if (!SetScreenMode(width, height)) return 0;
  } else if (m.mode == kModeMovie) {
    SetDisplayMode(m.previousMode);
    if (m.previousMode == kModeFullScreen) {
      Screen().SetBordered(false);
      if (!SetScreenMode(s.screenX, s.screenY)) return 0;
    } else if (!SetScreenMode(0, 0)) {
      return 0;
    }
  } else {
    return 0;
  }
  // requestedMode is not set here, so HandleDisplayChange's choice of border depends on whatever
  // request is pending and on the mode.
  HandleDisplayChange();
  return 1;
}

intptr_t ShowCursorMessage(intptr_t show) {
  // Only the value 1 shows the cursor; any other value hides it.
  Screen().ShowCursor(show == 1);
  return 1;
}

intptr_t FitScaled() {
  FitWindow();
  // The mode becomes scaled only after FitWindow has published, so the geometry is published again
  // to carry the new mode.
  SetDisplayMode(kModeScaled);
  Modes().fullScreenFlag = 1;
  PublishGeometry();
  return 0;
}

void AltReturn() {
  const DisplayModeState& m = Modes();
  // The configuration-window flag read here is the one the message loop copies on each pass.
  if (LoadShared(Shell().configWindowOpen) != 0 || m.mode == kModeScaled) return;
  const bool wasWindowed = m.mode == kModeWindowed;
  ToggleFullScreen();
  // The preference follows the direction of the switch: 1 when leaving windowed and 0 otherwise,
  // set whatever ToggleFullScreen returned.
  Modes().fullScreenFlag = wasWindowed ? 1 : 0;
}

}  // namespace nivar
