// What the window does with its events and messages on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/display.h"

namespace nivar {

// The window's custom messages (the system's first user message is 1024).
enum WindowMessage : uint32_t {
  kMsgToggleFullScreen = 1024,
  kMsgFitWindow = 1025,
  kMsgScreenMode = 1026,
  kMsgShowCursor = 1027,
  kMsgFitScaled = 1028,
  kMsgOpenConfigWindow = 1031,
  kMsgCreateTextInput = 1032,
  kMsgDestroyTextInput = 1033,
  kMsgConfirmDialog = 1034,
  kMsgMovieInactive = 1035,
  kMsgInputMethod = 1036,
  kMsgQuitMenu = 1037,
  kMsgCaptureMouse = 1038,
  kMsgReleaseMouse = 1039,
  kMsgClose = 0x0010,  // the close request, as the system numbers it
};

inline constexpr int kQuitMenuTitle = 1103;  // "タイトルへ戻る"
inline constexpr int kQuitMenuExit = 1104;   // "ゲームを終了する"

// What subsystems above the shell add to the window. Unset hooks do nothing.
struct WindowHooks {
  // True once the engine is shutting down (the script system's quit flag); unset, the window
  // being gone is the sign.
  std::function<bool()> quitRequested;
  std::function<void()> stopMovies;  // a confirmed quit, before the window goes
  // The quit menu (dialog 138): the button chosen, kQuitMenuTitle, kQuitMenuExit or anything
  // else for every other way out.
  std::function<int()> showQuitMenu;
  std::function<intptr_t()> returnToTitle;  // the quit menu's "タイトルへ戻る"
  std::function<void()> openDebugWindow;    // F2 in debug mode 2
  // True while a window of ours is modal to the game window: the game takes no input then.
  std::function<bool()> modalWindowOpen;
  // F5 in debug mode 2: thread 0's script file name and the message text (GBK).
  std::function<std::string()> debugClipboardText;
  // A scripted command for the open tool window (UTF-8): "" once done, else why it was refused.
  std::function<std::string(const std::string& command)> toolCommand;
  // Messages 1031 and 1034 belong to the configuration window and its callers.
  std::function<intptr_t(uint32_t message, intptr_t wParam, intptr_t lParam)> otherMessage;
};

void HandleWindowEvent(const platform::DisplayEvent& event);

// The user asked to close: confirm, then destroy the window. `confirmed` skips the question
// (automated runs answer it themselves).
void RequestClose(bool confirmed);

// Runs a window message on the main thread (the caller must be on it).
intptr_t HandleWindowMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
// Sends a window message from any thread and waits for its result; 0 once the window is gone.
intptr_t SendMainWindowMessage(uint32_t message, intptr_t wParam, intptr_t lParam);

}  // namespace nivar
