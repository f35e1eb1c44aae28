// Messages that scripts send to the main window (the custom numbers 1024 to 1039 and the close
// request). The shell installs the handler; each message runs on the main thread and the sender
// waits for its result. Without a handler a message does nothing and gives 0.
#pragma once

#include <cstdint>

namespace nivar::script {

inline constexpr uint32_t kMsgToggleFullScreen = 1024;
inline constexpr uint32_t kMsgShowCursor = 1027;  // wParam 1 shows the cursor, 0 hides it
inline constexpr uint32_t kMsgFitWindow = 1028;
inline constexpr uint32_t kMsgCreateTextInput = 1032;   // the text input box opens
inline constexpr uint32_t kMsgDestroyTextInput = 1033;  // and closes
inline constexpr uint32_t kMsgImeOffAndRaise = 1036;
inline constexpr uint32_t kMsgClose = 0x0010;  // the window's close request

using WindowMessageHandler = intptr_t (*)(uint32_t message, intptr_t wParam, intptr_t lParam);

void SetWindowMessageHandler(WindowMessageHandler handler);
intptr_t SendWindowMessage(uint32_t message, intptr_t wParam, intptr_t lParam);

}  // namespace nivar::script
