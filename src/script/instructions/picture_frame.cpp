// Frames, rectangles and the effects other subsystems run: compose, present, the screen offset,
// the restore rectangle, transitions, screen effects and the star effect.
#include <string>

#include "graphics/compose.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/star_effect.h"
#include "graphics/transition.h"
#include "script/engine_state.h"
#include "script/frame_holds.h"
#include "script/hooks.h"
#include "script/instruction_table.h"
#include "script/instructions/picture_checks.h"

namespace nivar::script {
namespace {

using graphics::Graphics;
using picture::CheckPlane;

Step Compose(Interp&, const Args& a) {
  const int32_t plane = a.Int(0);
  if (!CheckPlane("Compose", plane)) return Step::kNext;
  if (a.Int(1) == 1)
    graphics::ComposeFrame(plane, 1);
  else if (FrameTickHeld())
    graphics::ComposeFrame(plane, 0);
  Graphics().periodicTarget = plane;
  return Step::kNext;
}

Step Present(Interp&, const Args&) {
  const int32_t superSkip =
      std::atomic_ref<int32_t>(State().game.switches.superSkipFlg).load(std::memory_order_relaxed);
  if (FrameTickHeld() && superSkip == 0) {
    const graphics::PlaneConfig& c = Graphics().config;
    graphics::PresentFrame(0, 0, c.screenWidth, c.screenHeight, 0);
  }
  return Step::kNext;
}

Step ScreenOffsetSet(Interp&, const Args& a) {
  graphics::FrameGuard frame;
  for (int i = 0; i < 4; ++i) Graphics().screenOffset[i] = a.Int(i);
  return Step::kNext;
}

Step RestoreRectSet(Interp&, const Args& a) {
  graphics::FrameGuard frame;
  Graphics().restoreRect = graphics::Rect{a.Int(0), a.Int(1), a.Int(2), a.Int(3)};
  return Step::kNext;
}

Step Transition(Interp&, const Args& a) {
  const std::optional<std::string_view> rule = a.Text(1);
  const int32_t ms = a.Int(2);
  if (ms < 0) {
    ReportError("Transition指令 : 时间不合法 : " + std::to_string(ms));
    return Step::kNext;
  }
  graphics::RunTransition(a.Int(0), rule.value_or(""), ms, a.Int(3) != 0 ? 1 : 0, a.Int(4));
  return Step::kNext;
}

Step ScreenEffect(Interp&, const Args& a) {
  for (int i = 1; i <= 4; ++i)
    if (!CheckPlane("ScreenEffect", a.Int(i))) return Step::kNext;
  if (a.Int(5) < 0) {
    ReportError("ScreenEffect指令 : 时间不合法 : " + std::to_string(a.Int(5)));
    return Step::kNext;
  }
  graphics::ScreenEffect(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5),
                         a.Int(6) != 0 ? 1 : 0);
  return Step::kNext;
}

Step StarEffect(Interp&, const Args& a) {
  const int32_t on = a.Int(0), count = a.Int(1), lifeRange = a.Int(3);
  if (on != 0 && (count < 0 || count > graphics::kStarRecords)) {
    ReportError("StarEffect指令 : 星星数请设为0～1000 : " + std::to_string(count));
    return Step::kNext;
  }
  if (on != 0 && lifeRange < 1) {
    ReportError("StarEffect指令 : 寿命范围请设为1以上 : " + std::to_string(lifeRange));
    return Step::kNext;
  }
  graphics::SwitchStarEffect(on, graphics::StarParams{count, a.Int(2), lifeRange, a.Int(4)});
  return Step::kNext;
}

// The game reset clears the layers, effects and plane names with the rest of the game state, and
// hides the stars; the script system's start switches the star effect off and the shutdown ends
// its thread. Transitions and screen effects hold the frame tick through the holds kept here.
const struct GraphicsRegistrar {
  GraphicsRegistrar() {
    AddHook(Hook::kGameReset, &graphics::ResetGraphicsForNewGame);
    AddHook(Hook::kGameReset, &graphics::HideStars);
    AddHook(Hook::kGameStart, &graphics::ClearStarEffect);
    AddHook(Hook::kShutdown, &graphics::StopStarEffect);
    Graphics().holds = {&State().screenDrawHold, &State().game.switches.autoIntLayer};
  }
} kGraphicsRegistrar;

const InstructionRegistrar kPictureFrames{{
    {3, "Present", "", &Present},
    {4, "Transition", "itii[i", &Transition},
    {7, "ScreenOffsetSet", "iiii", &ScreenOffsetSet},
    {11, "RestoreRectSet", "iiii", &RestoreRectSet},
    {12, "Compose", "ii", &Compose},
    {23, "ScreenEffect", "iiiiiii", &ScreenEffect},
    {37, "StarEffect", "iiiii", &StarEffect},
}};

}  // namespace
}  // namespace nivar::script
