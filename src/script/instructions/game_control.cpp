// Whole-game controls: quitting the game, clearing every layer, and the two numbers whose
// arguments are read and that do nothing else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "platform/main_calls.h"
#include "script/instruction_table.h"
#include "script/window_messages.h"

namespace nivar::script {
namespace {

// The window answers calls for as long as it exists; once the player agreed to quit, it is gone.
bool WindowGone() {
  return platform::MainCalls().Call([] { return intptr_t{1}; }) == 0;
}

// The window asks the player; a confirmed quit ends this thread at once.
Step GameQuit(Interp&, const Args&) {
  SendWindowMessage(kMsgClose, 0, 0);
  return WindowGone() ? Step::kEnd : Step::kNext;
}

Step AllLayersClear(Interp&, const Args&) {
  graphics::FrameGuard frame;
  graphics::GraphicsState& g = graphics::Graphics();
  const size_t bytes =
      sizeof(graphics::LayerSlot) *
      static_cast<size_t>(std::clamp(g.config.maxLayer, 0, graphics::kLayerCapacity));
  std::memset(g.layers.live, 0, bytes);
  std::memset(g.layers.staged, 0, bytes);
  return Step::kNext;
}

Step ArgumentsOnly(Interp&, const Args&) {
  return Step::kNext;
}

const InstructionRegistrar kGameControl{{
    {133, "GameQuit", "", &GameQuit},
    {134, "AllLayersClear", "", &AllLayersClear},
    {142, "", "i", &ArgumentsOnly},
    {148, "", "ss", &ArgumentsOnly},
}};

}  // namespace
}  // namespace nivar::script
