/*
 * Reports whether any of the three frame-tick holds is set, reading each with a relaxed atomic
 * load because other threads write them without a lock.
 */
#include "script/frame_holds.h"

#include <atomic>

#include "script/engine_state.h"
#include "core/shared_value.h"

namespace nivar::script {

bool FrameTickHeld() {
  GameSwitches& s = State().game.switches;
  return std::atomic_ref<int32_t>(s.autoIntLayer).load(std::memory_order_relaxed) != 0 ||
         std::atomic_ref<uint8_t>(s.intLayerStop).load(std::memory_order_relaxed) != 0 ||
         LoadShared(State().screenDrawHold) != 0;
}

}  // namespace nivar::script
