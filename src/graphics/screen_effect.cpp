// The older plane-to-plane effects scripts call with explicit planes.
#include <cmath>
#include <string>

#include "core/input_state.h"
#include "core/report.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "graphics/rule_blend.h"
#include "graphics/transition.h"
#include "graphics/transition_effects.h"
#include "platform/clock.h"

namespace nivar::graphics {

namespace {

bool CheckPlanes(std::initializer_list<int> planes) {
  for (const int n : planes) {
    if (ValidPlaneNumber(n)) continue;
    ReportError("ScreenEffect : 平面编号不合法 : " + std::to_string(n));
    return false;
  }
  return true;
}

// Plane a := plane b fading into plane c; nothing is presented.
void FadePlanes(Plane& a, const Plane& b, const Plane& c, int32_t durationMs) {
  const int32_t fadeTime = TransitionTimeFor(kFadeTime);
  const int steps = ClampSteps(durationMs / fadeTime);
  const PlaneConfig& config = Graphics().config;
  TransitionPacer pacer;
  for (int k = 1; k < steps; ++k) {
    const uint32_t start = platform::TickMs();
    CrossFade(a, 0, 0, b, 0, 0, config.windowWidth, config.windowHeight, c, 0, 0,
              StepLevel(k, steps));
    if (!pacer.Wait(start, fadeTime)) return;
  }
}

// Plane a := plane c wiped away to reveal plane b by rule plane d; the back buffer is presented.
void WipePlanes(Plane& a, const Plane& b, const Plane& c, const Plane& d, int32_t durationMs,
                bool brightFirst) {
  const int32_t wipeTime = TransitionTimeFor(kWipeTime);
  const int steps =
      ClampSteps(static_cast<int64_t>(std::trunc(double(durationMs) / (wipeTime * 1.5))));
  const int q = steps / 4;
  const PlaneConfig& config = Graphics().config;
  TransitionPacer pacer;
  for (int i = -q; i < steps + q; ++i) {
    const uint32_t start = platform::TickMs();
    RuleBlend(a, b, c, d, 0, 0, config.windowWidth, config.windowHeight, StepLevel(i, steps),
              brightFirst);
    PresentScreen();
    if (!pacer.Wait(start, wipeTime)) return;
  }
}

void RunMode(int mode, int a, int b, int c, int d, int32_t durationMs, int flag) {
  if (mode == 0) {
    CutToNextScene();
    return;
  }
  if (mode != 1 && mode != 2) return;
  Plane& target = PlaneByNumber(a);
  if (durationMs <= 0) {
    // No time at all: plane A takes the picture the effect ends on.
    const PlaneConfig& config = Graphics().config;
    CopyRect(target, 0, 0, config.windowWidth, config.windowHeight,
             PlaneByNumber(mode == 1 ? c : b), 0, 0, 0);
    if (mode == 2) PresentScreen();
    return;
  }
  if (mode == 1)
    FadePlanes(target, PlaneByNumber(b), PlaneByNumber(c), durationMs);
  else
    WipePlanes(target, PlaneByNumber(b), PlaneByNumber(c), PlaneByNumber(d), durationMs, flag == 1);
}

}  // namespace

int ScreenEffect(int mode, int planeA, int planeB, int planeC, int planeD, int32_t durationMs,
                 int flag) {
  if ((mode == 1 && !CheckPlanes({planeA, planeB, planeC})) ||
      (mode == 2 && !CheckPlanes({planeA, planeB, planeC, planeD})))
    return 0;
  TakeWheel(1);
  HoldFrameTick(true);
  GraphicsState& g = Graphics();
  if (g.created && g.drawingSuspended.load() == 0)
    RunMode(mode, planeA, planeB, planeC, planeD, durationMs, flag);
  TakeWheel(1);
  // Both holds end here, the screens' one too, whoever set them.
  HoldFrameTick(false);
  HoldScreenDrawing(false);
  return 1;
}

}  // namespace nivar::graphics
