/*
 * Connects the configuration and debugging windows to the main window. Host builds a
 * config::WindowHost whose callbacks reach back into the display, the display modes, the cursor
 * and the main window's message handler. ConnectToolWindows installs that host, fills the main
 * window's hooks for unhandled messages, tool commands and the debugging window, and registers the
 * screens and script screens that block until the configuration window or performance setup
 * finishes. It reads Shell().display through Host, so it must run after the display exists.
 */
#include "shell/tool_windows.h"

#include "config/config_window.h"
#include "config/debug_model.h"
#include "core/report.h"
#include "platform/encoding.h"
#include "platform/web_link.h"
#include "screens/screens.h"
#include "screens/script_screens.h"
#include "script/engine_state.h"
#include "shell/cursors.h"
#include "shell/display_modes.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "shell/window_events.h"
#include "text/glyph_source.h"

namespace nivar {
namespace {

// The face the story's "黑体" gets, which also holds the kana of the debugging window.
constexpr const char* kWindowFont = "\xE9\xBB\x91\xE4\xBD\x93";

// This is the fallback for messages HandleWindowMessage has no case for. Only kMsgOpenConfigWindow
// is answered, with 1 if the configuration window opened; every other message gets 0.
intptr_t OtherMessage(uint32_t message, intptr_t, intptr_t) {
  if (message == kMsgOpenConfigWindow) return config::OpenConfigWindow() ? 1 : 0;
  return 0;
}

config::WindowHost Host(bool headless) {
  ShellState& s = Shell();
  config::WindowHost host;
  host.display = s.display;
  host.drawWindows = !headless;
  host.scale = s.display->DisplayScale();
  // When headless, no system font is looked up, so fontPath and fontIndex keep their defaults.
  if (!headless) {
    const text::FontFile font = text::SystemFontFile(kWindowFont);
    host.fontPath = font.path;
    host.fontIndex = font.index;
  }
  // This gives the middle of the client area in the window's own coordinates. For example, shape.x
  // 100 with clientWidth 640 gives x = 420.
  host.centre = [](int* x, int* y) {
    const platform::WindowShape shape = Shell().display->Shape();
    *x = shape.x + shape.clientWidth / 2;
    *y = shape.y + shape.clientHeight / 2;
  };
  // This goes through SendMainWindowMessage, so a call made from another thread still runs on the
  // main thread.
  host.send = [](uint32_t message) { return SendMainWindowMessage(message, 0, 0); };
  // Switching the display is offered only in the full-screen and windowed modes, so never while,
  // for example, the window is closing.
  host.canSwitchDisplay = [] {
    const int32_t mode = Window().modes.mode;
    return mode == kModeFullScreen || mode == kModeWindowed;
  };
  host.isFullScreen = [] { return Window().modes.mode == kModeFullScreen; };
  host.toggleFullScreen = [] { HandleWindowMessage(kMsgToggleFullScreen, 0, 0); };
  host.applyCursorKind = [] { SetClassCursor(); };
  host.internetAvailable = &platform::NetworkAvailable;
  host.openUrl = [](const std::string& url) {
    std::string error;
    if (!platform::OpenWebLink(url, &error)) ReportError(error);
  };
  return host;
}

}  // namespace

void ConnectToolWindows(bool headless) {
  config::SetWindowHost(Host(headless));
  WindowHooks& hooks = Window().hooks;
  hooks.otherMessage = &OtherMessage;
  hooks.toolCommand = &config::RunToolCommand;
  hooks.openDebugWindow = &config::OpenDebugWindow;
  hooks.debugClipboardText = [] { return platform::Utf8ToGbk(config::ClipboardText()); };
  hooks.modalWindowOpen = &config::DebugWindowOpen;
  // The player closes the configuration window; the visit then goes back where it started.
  screens::RegisterScreen(screens::kConfig, [](const screens::ScreenContext&) {
    config::WaitConfigWindow();
    // The result is 0 when a quit was requested while the window was open, else 1.
    return script::State().quit.load() ? 0 : 1;
  });
  screens::RegisterScriptScreen(screens::ScriptScreen::kConfigWindow, [](int32_t) {
    config::WaitConfigWindow();
    return 0;
  });
  screens::RegisterScriptScreen(screens::ScriptScreen::kPerformanceSetup, [](int32_t) {
    config::RunPerformanceSetup();
    return 0;
  });
}

}  // namespace nivar
