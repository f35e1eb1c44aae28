// The frame every transition runs in: holds, skips, work planes, the effect-speed mapping, the
// effect and the finish that leaves the new scene on screen.
#include "graphics/transition.h"

#include "core/input_state.h"
#include "core/report.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/compose.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/transition_effects.h"
#include "platform/clock.h"

namespace nivar::graphics {

namespace {

constexpr uint32_t kSkipPauseMs = 3;

void ConsumePendingInput() {
  TakeWheel(1);
  TakeClick(nullptr, -1);
  TakeRightClick(nullptr);
}

bool Skipping() {
  // Any one of the two skip flags or a held Ctrl key skips the effect.
  return LoadShared(SkipFlg()) != 0 || LoadShared(SuperSkipFlg()) != 0 || IsControlDown() != 0;
}

void CopyWindow(Plane& dst, const Plane& src) {
  const PlaneConfig& c = Graphics().config;
  CopyRect(dst, 0, 0, c.windowWidth, c.windowHeight, src, 0, 0, 0);
}

void DrawWindowExtras(Plane& target) {
  const GraphicsHooks& hooks = Graphics().hooks;
  if (hooks.drawMessageWindow) hooks.drawMessageWindow(target);
}

// The old picture, the new one with the window's extras, and a scratch plane.
struct WorkPlanes {
  bool Create(int w, int h) {
    // The planes are created in order and creation stops at the first failure; scratch comes last,
    // so created() is true only when all three exist.
    return CreatePlane(old.plane, w, h) && CreatePlane(fresh.plane, w, h) &&
           CreatePlane(scratch.plane, w, h);
  }
  bool created() const { return scratch.plane.valid != 0; }
  OwnedPlane old, fresh, scratch;
};

void RunEffect(int effect, EffectContext& c) {
  // Paired types share one effect, and the bool or sign passed picks the variant. Any value
  // without a case, including 16, runs the stamp wipe.
  switch (effect) {
    case 0:
      CutToNextScene();
      break;
    case 1:
    case 14:
      CrossFadeEffect(c, effect == 1);
      break;
    case 2:
    case 15:
      RuleWipeEffect(c, effect == 2);
      break;
    case 3:
      MosaicEffect(c);
      break;
    case 4:
      OrderedDissolveEffect(c);
      break;
    case 5:
      RandomDissolveEffect(c);
      break;
    case 6:
    case 7:
      FlashEffect(c, effect == 6 ? 1 : -1);
      break;
    case 8:
    case 9:
      CurtainEffect(c, effect == 8);
      break;
    case 10:
    case 11:
      BlindEffect(c, effect == 10);
      break;
    case 12:
    case 13:
      PushEffect(c, effect == 12);
      break;
    default:
      StampWipeEffect(c);
      break;
  }
}

}  // namespace

void CutToNextScene() {
  // Composes the new scene into GraPlane 1, copies the window's area into GraPlane 0, adds the
  // message window's extras there, and then presents.
  ComposeFrame(1, 0);
  CopyWindow(PlaneByNumber(0), PlaneByNumber(1));
  DrawWindowExtras(PlaneByNumber(0));
  PresentScreen();
}

int RunTransition(int type, std::string_view pictureName, int32_t durationMs, int variant,
                  int publish) {
  GraphicsState& g = Graphics();
  // The hold stays on through the whole transition, and every return below releases it.
  HoldScreenDrawing(true);
  {
    // Lets a composition in progress finish.
    FrameGuard frame;
  }
  ConsumePendingInput();
  // When graphics are not set up or drawing is suspended, the call returns 1 without drawing
  // anything.
  if (!g.created || g.drawingSuspended.load() != 0) {
    HoldScreenDrawing(false);
    return 1;
  }
  Plane& back = PlaneByNumber(0);
  Plane& next = PlaneByNumber(1);
  const PlaneConfig& config = g.config;
  WorkPlanes work;
  const bool skip = Skipping();
  // Planes are made only when the effect will run. If that fails, the error is reported and the
  // skip path below still shows the new scene.
  if (!skip && !work.Create(config.windowWidth, config.windowHeight))
    ReportError("Not enough memory for a transition; the new scene is shown at once");
  if (skip || !work.created()) {
    if (publish == 1) ComposeFrame(1, 1);
    CopyWindow(back, next);
    PresentScreen();
    platform::SleepMs(kSkipPauseMs);
    HoldScreenDrawing(false);
    return 1;
  }
  if (publish == 1) ComposeFrame(1, 1);
  // The old picture is captured from the back buffer before any effect draws there.
  CopyWindow(work.old.plane, back);
  CopyWindow(work.fresh.plane, next);
  DrawWindowExtras(work.fresh.plane);

  // The effect-speed setting picks the effect; a duration of 0 or less is a cut.
  const int effect = MapEffect(LoadShared(Settings().effectSpeed), type);
  if (effect != kNoEffect && durationMs > 0) {
    TransitionPacer pacer;
    EffectContext c{back,
                    next,
                    work.old.plane,
                    work.fresh.plane,
                    work.scratch.plane,
                    ScreenAreaWidth(),
                    ScreenAreaHeight(),
                    durationMs,
                    variant,
                    pictureName,
                    pacer};
    RunEffect(effect, c);
  }
  // After effects 1 and 2 the screen is composed again. Every other case copies the full screen
  // area of GraPlane 1 into the back buffer, so an effect cut short still ends on the new scene.
  if (effect == 1 || effect == 2)
    ComposeFrame(0, 0);
  else
    CopyRect(back, 0, 0, config.screenWidth, config.screenHeight, next, 0, 0, 0);
  PresentScreen();
  ConsumePendingInput();
  HoldScreenDrawing(false);
  return 1;
}

}  // namespace nivar::graphics
