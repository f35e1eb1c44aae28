/*
 * Keeps the handler in an atomic so any thread may install or read it; sending runs the handler
 * through the main-thread call queue and returns its result.
 */
#include "script/window_messages.h"

#include <atomic>

#include "platform/main_calls.h"

namespace nivar::script {
namespace {

std::atomic<WindowMessageHandler> g_handler{nullptr};

}  // namespace

void SetWindowMessageHandler(WindowMessageHandler handler) {
  g_handler.store(handler);
}

intptr_t SendWindowMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  const WindowMessageHandler handler = g_handler.load();
  if (handler == nullptr) return 0;
  // Everything is captured by copy, so the call does not refer to this frame's variables.
  return platform::MainCalls().Call([=] { return handler(message, wParam, lParam); });
}

}  // namespace nivar::script
