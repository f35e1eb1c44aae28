/*
 * Turns display events into the game's input state and answers the messages sent to the main
 * window. HandleWindowEvent first records each key in the liveKeys snapshot. It then sends keys to
 * the open text input box or to the press, arrow and function-key flags, and also handles buttons,
 * the wheel, focus, exposure and tool commands. A modal tool window keeps all of this game input
 * away. HandleWindowMessage is one switch over the numbered messages, and other threads reach it
 * through SendMainWindowMessage, which runs it on the main thread. RequestClose is the one way to
 * quit: it confirms, stops movies, sets the closing mode, destroys the window and sets quitPosted
 * for the main loop.
 */
#include "shell/window_events.h"

#include "config/debug_model.h"
#include "core/input_state.h"
#include "core/report.h"
#include "graphics/graphics_state.h"
#include "platform/encoding.h"
#include "platform/key_codes.h"
#include "platform/main_calls.h"
#include "platform/message_box.h"
#include "shell/display_modes.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "text/text_input.h"
#include "text/text_input_view.h"

namespace nivar {
namespace {

using Kind = platform::DisplayEvent::Kind;
namespace keys = platform::keys;

// The window leaves the screen at once: nothing more is presented, calls that threads send to it
// answer 0 as a destroyed window does, and the main loop runs the shutdown.
void DestroyWindow() {
  DestroyMainWindow();
  platform::MainCalls().Close();
  Shell().display->Close();
  // quitPosted is set last, and RequestClose checks it first, so any later close request returns
  // at once.
  StoreShared(Shell().quitPosted, uint8_t{1});
}

// The layer under a game position. The ClickMap covers the ordinary plane size only; presses
// beyond it (full-screen bars, Return with the cursor elsewhere) hit no layer.
int LayerAt(GamePoint p) {
  const ShellState& s = Shell();
  // For example, with windowX 640, a press at (700, 100) returns 0 without reading the ClickMap.
  if (p.x < 0 || p.y < 0 || p.x >= s.windowX || p.y >= s.windowY) return 0;
  return graphics::ClickMapAt(p.x, p.y);
}

GamePoint CursorInGame() {
  GamePoint p;
  GetCursorInGame(&p);
  return p;
}

// Only a real button press captures the mouse, because only the kMouseUp path releases the
// capture; a Return press passes false.
void LeftPress(GamePoint client, bool fromButton) {
  if (fromButton) Shell().display->CaptureMouse(true);
  ClearSkipAndAuto();
  const GamePoint at = ClientToGame(client);
  PressLeft(at, LayerAt(at));
}

void RightPress(GamePoint at) {
  ClearSkipAndAuto();
  PressRight(at);
}

int FunctionKeyNumber(int key) {
  // This maps kF1 to kF10, taken as one range, to 1 to 10; for example, kF3 gives 3. F11 and F12
  // are checked on their own, and any other key gives 0.
  if (key >= keys::kF1 && key <= keys::kF10) return key - keys::kF1 + 1;
  if (key == keys::kF11) return 11;
  if (key == keys::kF12) return 12;
  return 0;
}

void ShowGeometry() {
  const ShellState& s = Shell();
  const DisplayModeState& m = Window().modes;
  const config::DisplayNumbers numbers{s.screenX,    s.screenY,      m.fullWidth,
                                       m.fullHeight, m.desktopWidth, m.desktopHeight,
                                       m.offsetY,    m.displayWidth, m.displayHeight};
  platform::ShowMessageBox("", config::GeometryText(numbers));
}

void DebugKey(int number) {
  WindowHooks& hooks = Window().hooks;
  switch (number) {
    // F2 opens the debugging window, F3 and F4 set and clear super skip, F5 copies text to the
    // clipboard and F6 shows the geometry. F1 does nothing.
    case 2:
      if (hooks.openDebugWindow) hooks.openDebugWindow();
      break;
    case 3:
      StoreShared(SuperSkipFlg(), int32_t{1});
      break;
    case 4:
      StoreShared(SuperSkipFlg(), int32_t{0});
      break;
    case 5: {
      const std::string text = hooks.debugClipboardText ? hooks.debugClipboardText() : "";
      std::string error;
      // The hook's text is GBK and the clipboard takes UTF-8. A failure is reported under a fixed
      // label.
      if (!Shell().display->SetClipboardText(platform::GbkToUtf8(text), &error))
        ReportSystemError("ClipBoard1");
      break;
    }
    case 6:
      ShowGeometry();
      break;
    default:
      break;
  }
}

void FunctionKey(int number) {
  // In debug mode 2, F1 to F6 never reach the game's flags, even the keys DebugKey ignores.
  if (Window().debugMode2 && number <= 6) {
    DebugKey(number);
    return;
  }
  // Keys that open screens a scene replay must not leave.
  const bool sceneLocked = number <= 4 || number == 8 || number == 9;
  // F1 to F4, F8 and F9 are dropped while SceneFlg is nonzero.
  if (sceneLocked && LoadShared(SceneFlg()) != 0) return;
  // The flags are indexed from 0: F1 sets index 0 and F12 sets index 11.
  StoreShared(Input().functionKeyFlags[number - 1], uint8_t{1});
}

void ArrowDown(int key) {
  if (LoadShared(Shell().keyboardCursorMode) != 0) return;  // the input thread moves the cursor
  InputState& in = Input();
  ClearSkipAndAuto();
  // ArrowDown is only called for arrows, so the default case is kDown. Up and down also step the
  // wheel, by +1 and -1, so the arrows scroll as the wheel does.
  switch (key) {
    case keys::kLeft:
      StoreShared(in.arrowFlags[kArrowLeft], uint8_t{1});
      break;
    case keys::kRight:
      StoreShared(in.arrowFlags[kArrowRight], uint8_t{1});
      break;
    case keys::kUp:
      StoreShared(in.arrowFlags[kArrowUp], uint8_t{1});
      WheelStep(+1);
      break;
    default:
      StoreShared(in.arrowFlags[kArrowDown], uint8_t{1});
      WheelStep(-1);
      break;
  }
}

bool IsArrow(int key) {
  return key == keys::kLeft || key == keys::kRight || key == keys::kUp || key == keys::kDown;
}

void KeyDown(int key) {
  if (IsArrow(key)) {
    ArrowDown(key);
    return;
  }
  ClearSkipAndAuto();
  InputState& in = Input();
  // Only when keyClickSwitch is exactly 1 do Return and Space act as the left and right buttons;
  // otherwise both are ignored.
  const bool keysClick = LoadShared(in.keyClickSwitch) == 1;
  if (key == keys::kReturn) {
    if (!keysClick) return;
    int x = 0, y = 0;
    // This is the display cursor in client coordinates; LeftPress converts it to game coordinates
    // itself.
    Shell().display->GetCursor(&x, &y);
    LeftPress({x, y}, false);
    StoreShared(in.returnFlag, uint8_t{1});
  } else if (key == keys::kSpace) {
    if (keysClick) RightPress(CursorInGame());
  } else if (key == keys::kEscape) {
    // Escape always asks before quitting.
    RequestClose(false);
  } else if (int number = FunctionKeyNumber(key); number != 0) {
    FunctionKey(number);
  }
}

void KeyUp(int key) {
  InputState& in = Input();
  // Releases are handled whatever keyClickSwitch or keyboardCursorMode is, so arrow flags are
  // always cleared.
  if (key == keys::kReturn) {
    ReleaseLeft();
    StoreShared(in.returnFlag, uint8_t{0});
  } else if (key == keys::kSpace) {
    ReleaseRight();
  } else if (key == keys::kLeft) {
    StoreShared(in.arrowFlags[kArrowLeft], uint8_t{0});
  } else if (key == keys::kRight) {
    StoreShared(in.arrowFlags[kArrowRight], uint8_t{0});
  } else if (key == keys::kUp) {
    StoreShared(in.arrowFlags[kArrowUp], uint8_t{0});
  } else if (key == keys::kDown) {
    StoreShared(in.arrowFlags[kArrowDown], uint8_t{0});
  }
}

// Keys that reach the window as system keys: anything with Alt held, and F10.
void SystemKeyDown(int key, bool alt) {
  // Alt with any key other than Return is ignored.
  if (alt && key == keys::kReturn) {
    AltReturn();
  } else if (key == keys::kF10) {
    // F10 sets flag index 9 directly, skipping the debug and scene checks in FunctionKey.
    StoreShared(Input().functionKeyFlags[9], uint8_t{1});
  }
}

// The open text input box has the keyboard: it takes its editing keys and the game sees none.
void TextInputKeyDown(int key) {
  using text::TextInputKey;
  TextInputKey boxKey;
  // Keys not listed return without a redraw; text reaches the box only through kTextInput and
  // kTextEditing events.
  switch (key) {
    case keys::kReturn:
    case keys::kNumpadEnter:
      boxKey = TextInputKey::kEnter;
      break;
    case keys::kBackspace:
      boxKey = TextInputKey::kBackspace;
      break;
    case keys::kDelete:
      boxKey = TextInputKey::kDelete;
      break;
    case keys::kLeft:
      boxKey = TextInputKey::kLeft;
      break;
    case keys::kRight:
      boxKey = TextInputKey::kRight;
      break;
    case keys::kHome:
      boxKey = TextInputKey::kHome;
      break;
    case keys::kEnd:
      boxKey = TextInputKey::kEnd;
      break;
    default:
      return;
  }
  text::InputBox().Key(boxKey);
  RedrawTextInput();
}

// Message 1032: the box opens with the set-up instruction's settings over the display as it is.
intptr_t OpenTextInputBox() {
  platform::Display& display = *Shell().display;
  const DisplayModeState& m = Window().modes;
  text::TextInputDisplay geometry;
  geometry.mode = m.mode;
  geometry.screenX = Shell().screenX;
  geometry.clientWidth = display.Shape().clientWidth;
  geometry.displayWidth = m.displayWidth;
  geometry.offsetY = m.offsetY;
  // If the box cannot open, the message answers 0 and the display is not told of any area.
  if (!text::OpenTextInput(geometry)) return 0;
  const text::TextInputRect r = text::TextInputArea();
  // The rectangle is given as left, top, width and height. For example, left 100 and right 300
  // give a width of 200.
  display.SetTextInputRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return 1;
}

intptr_t QuitMenu(intptr_t answerOut) {
  WindowHooks& hooks = Window().hooks;
  const int button = hooks.showQuitMenu ? hooks.showQuitMenu() : 0;
  intptr_t answer = 0;
  if (button == kQuitMenuTitle) {
    answer = hooks.returnToTitle ? hooks.returnToTitle() : 0;
  } else if (button == kQuitMenuExit) {
    RequestClose(false);
  }
  // answerOut is the caller's int32_t address passed as an integer. It receives returnToTitle's
  // result, or 0 for exit or any other button; the message itself always answers 0.
  if (answerOut != 0) *reinterpret_cast<int32_t*>(answerOut) = static_cast<int32_t>(answer);
  return 0;
}

}  // namespace

void RequestClose(bool confirmed) {
  // Once a quit is posted, repeated Escape presses or close requests do nothing.
  if (LoadShared(Shell().quitPosted) != 0) return;
  if (!confirmed) {
    // The question must be seen: a minimised window comes back first.
    Shell().display->Restore();
    // The box's close button counts as "取消".
    platform::BoxAnswer answer =
        platform::ShowMessageBox("确认", "真的确定要退出这个游戏么？",
                                 platform::BoxButtons::kOkCancel, platform::BoxIcon::kQuestion);
    if (answer != platform::BoxAnswer::kOk) return;
  }
  // Movies stop before the mode changes and the window goes.
  if (Window().hooks.stopMovies) Window().hooks.stopMovies();
  SetDisplayMode(kModeClosing);
  DestroyWindow();
}

namespace {

// Keys, buttons and the wheel a modal window of ours keeps from the game.
bool IsGameInput(Kind kind) {
  // Close requests, focus, exposure and tool commands are not listed here, so they pass even while
  // a modal window is open.
  return kind == Kind::kKeyDown || kind == Kind::kKeyUp || kind == Kind::kMouseDown ||
         kind == Kind::kMouseUp || kind == Kind::kWheel || kind == Kind::kTextInput ||
         kind == Kind::kTextEditing;
}

}  // namespace

void HandleWindowEvent(const platform::DisplayEvent& event) {
  ShellState& s = Shell();
  const auto& modal = Window().hooks.modalWindowOpen;
  if (IsGameInput(event.kind) && modal && modal()) return;
  switch (event.kind) {
    case Kind::kCloseRequested:
      // Only a close that will ask may decline: else the answer would wait for another box.
      if (event.text == "cancel" && LoadShared(s.quitPosted) == 0)
        platform::DeclineNextUnattendedBox();
      RequestClose(false);
      break;
    case Kind::kKeyDown:
    case Kind::kKeyUp: {
      const bool down = event.kind == Kind::kKeyDown;
      // Codes outside 0 to 255 are dropped, because liveKeys has 256 entries.
      if (event.key < 0 || event.key > 255) break;
      StoreShared(s.liveKeys[event.key], static_cast<uint8_t>(down ? 0x80 : 0));
      // While the box is open the snapshot is still kept, but releases are ignored and no game
      // flag changes.
      if (text::IsTextInputOpen()) {
        if (down) TextInputKeyDown(event.key);
        break;
      }
      // Releases with Alt held, and of F10, are system keys the window leaves alone.
      if (!down) {
        if (!event.alt && event.key != keys::kF10) KeyUp(event.key);
      } else if (event.alt || event.key == keys::kF10) {
        SystemKeyDown(event.key, event.alt);
      } else {
        KeyDown(event.key);
      }
      break;
    }
    case Kind::kMouseDown:
      // A right press is converted to game coordinates here; a left press is converted inside
      // LeftPress.
      if (event.button == platform::MouseButton::kRight) {
        RightPress(ClientToGame({event.x, event.y}));
      } else {
        LeftPress({event.x, event.y}, true);
      }
      break;
    case Kind::kMouseUp:
      if (event.button == platform::MouseButton::kRight) {
        ReleaseRight();
      } else {
        // This releases the capture that LeftPress took for a button press.
        s.display->CaptureMouse(false);
        ReleaseLeft();
      }
      break;
    case Kind::kWheel:
      ClearSkipAndAuto();
      // One step is taken per wheel unit. For example, a wheel of -3 gives three WheelStep(-1)
      // calls.
      for (int i = 0; i < (event.wheel > 0 ? event.wheel : -event.wheel); ++i)
        WheelStep(event.wheel > 0 ? +1 : -1);
      break;
    case Kind::kFocusGained:
      StoreShared(s.keyboardFocus, uint8_t{1});
      break;
    case Kind::kFocusLost:
      StoreShared(s.keyboardFocus, uint8_t{0});
      // All keys are cleared, so a key still held when focus moves away does not stay down.
      for (uint8_t& k : s.liveKeys) StoreShared(k, uint8_t{0});
      break;
    case Kind::kExposed:
      // The frame is shown again only while activeFlag is 1.
      if (LoadShared(s.activeFlag) == 1) s.display->ShowFrame(true);
      break;
    case Kind::kTextInput:
    case Kind::kTextEditing:
      if (!text::IsTextInputOpen()) break;
      if (event.kind == Kind::kTextInput) {
        text::InputBox().Commit(event.text);
      } else {
        text::InputBox().Compose(event.text);
      }
      RedrawTextInput();
      break;
    case Kind::kToolCommand: {
      const auto& run = Window().hooks.toolCommand;
      // The hook returns an empty string on success. Any reason is reported together with the
      // command text, and with no hook the reason is fixed.
      const std::string why = run ? run(event.text) : "no window takes commands";
      if (!why.empty()) ReportError("ui " + event.text + ": " + why);
      break;
    }
    default:
      break;
  }
}

intptr_t HandleWindowMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  platform::Display& display = *Shell().display;
  switch (message) {
    case kMsgToggleFullScreen:
      return ToggleFullScreen();
    case kMsgFitWindow:
      return FitWindow();
    case kMsgScreenMode:
      return ChangeScreenMode(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
    case kMsgShowCursor:
      return ShowCursorMessage(wParam);
    case kMsgFitScaled:
      return FitScaled();
    case kMsgCreateTextInput:
      return OpenTextInputBox();
    case kMsgDestroyTextInput:
      text::InputBox().Close();
      return 0;
    case kMsgConfirmDialog: {
      // Dialog 132: the caller's question (GBK) with OK and Cancel; 1 for OK.
      if (wParam == 0) return 0;
      // wParam carries the address of the caller's GBK string; a zero wParam answers 0.
      const std::string question = platform::GbkToUtf8(reinterpret_cast<const char*>(wParam));
      return platform::ShowMessageBox(platform::GbkToUtf8(Shell().windowTitle), question,
                                      platform::BoxButtons::kOkCancel,
                                      platform::BoxIcon::kQuestion) == platform::BoxAnswer::kOk
                 ? 1
                 : 0;
    }
    case kMsgMovieInactive:
      platform::ShowMessageBox(platform::GbkToUtf8(Shell().windowTitle),
                               "Movie再生:非アクティブ時にMovie再生を行う事は出来ません");
      return 0;
    case kMsgInputMethod:
      // wParam 1 turns text input on; any other value turns it off.
      display.SetTextInput(wParam == 1);
      display.Raise();
      return 0;
    case kMsgQuitMenu:
      return QuitMenu(wParam);
    case kMsgCaptureMouse:
      display.CaptureMouse(true);
      return 0;
    case kMsgReleaseMouse:
      display.CaptureMouse(false);
      return 0;
    case kMsgClose:
      RequestClose(false);
      return 0;
    default:
      // Messages with no case here go to the otherMessage hook, which the tool windows fill.
      if (Window().hooks.otherMessage) return Window().hooks.otherMessage(message, wParam, lParam);
      return 0;
  }
}

intptr_t SendMainWindowMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  // The lambda copies the three arguments, so they stay valid when it runs later on the main
  // thread.
  return platform::MainCalls().Call([=] { return HandleWindowMessage(message, wParam, lParam); });
}

}  // namespace nivar
