#include "script/frame_holds.h"

#include <atomic>

#include "script/engine_state.h"
#include "shell/shell_state.h"

namespace nivar::script {

bool FrameTickHeld() {
  GameSwitches& s = State().game.switches;
  return std::atomic_ref<int32_t>(s.autoIntLayer).load(std::memory_order_relaxed) != 0 ||
         std::atomic_ref<uint8_t>(s.intLayerStop).load(std::memory_order_relaxed) != 0 ||
         LoadShared(Shell().screenDrawHold) != 0;
}

}  // namespace nivar::script
