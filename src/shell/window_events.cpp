#include "shell/window_events.h"

#include "platform/message_box.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

namespace nivar {
namespace {

using Kind = platform::DisplayEvent::Kind;

// The window is gone: nothing more is presented and the main loop runs the shutdown.
void DestroyWindow() {
  DestroyMainWindow();
  StoreShared(Shell().quitPosted, uint8_t{1});
}

}  // namespace

void RequestClose(bool confirmed) {
  if (LoadShared(Shell().quitPosted) != 0) return;
  if (!confirmed) {
    platform::BoxAnswer answer =
        platform::ShowMessageBox("确认", "真的确定要退出这个游戏么？",
                                 platform::BoxButtons::kOkCancel, platform::BoxIcon::kQuestion);
    if (answer != platform::BoxAnswer::kOk) return;
  }
  // Movies stop here once the movie subsystem exists.
  DestroyWindow();
}

void HandleWindowEvent(const platform::DisplayEvent& event) {
  ShellState& s = Shell();
  switch (event.kind) {
    case Kind::kCloseRequested:
      RequestClose(false);
      break;
    case Kind::kKeyDown:
    case Kind::kKeyUp:
      if (event.key >= 0 && event.key < 256) {
        StoreShared(s.liveKeys[event.key],
                    static_cast<uint8_t>(event.kind == Kind::kKeyDown ? 0x80 : 0));
      }
      break;
    case Kind::kFocusGained:
      StoreShared(s.keyboardFocus, uint8_t{1});
      break;
    case Kind::kFocusLost:
      StoreShared(s.keyboardFocus, uint8_t{0});
      for (uint8_t& k : s.liveKeys) StoreShared(k, uint8_t{0});
      break;
    case Kind::kExposed:
      if (LoadShared(s.activeFlag) == 1) s.display->ShowFrame(true);
      break;
    default:
      break;
  }
}

}  // namespace nivar
