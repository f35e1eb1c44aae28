/*
 * Keeps one callback per script screen in the shared screens state, guarded by its registry lock.
 * A later registration for the same screen replaces the earlier one.
 */
#include "screens/script_screens.h"

#include <mutex>
#include <utility>

#include "screens/screens_state.h"

namespace nivar::screens {

void RegisterScriptScreen(ScriptScreen which, ScriptScreenFn fn) {
  ScreensState& s = Screens();
  std::lock_guard lock(s.registryLock);
  s.scriptScreens[static_cast<size_t>(which)] = std::move(fn);
}

bool OpenScriptScreen(ScriptScreen which, int32_t value) {
  ScriptScreenFn screen;
  {
    ScreensState& s = Screens();
    std::lock_guard lock(s.registryLock);
    // The callback is copied out under the lock and called after the lock is released, so the
    // screen runs without holding it.
    screen = s.scriptScreens[static_cast<size_t>(which)];
  }
  if (!screen) return false;
  screen(value);
  return true;
}

}  // namespace nivar::screens
