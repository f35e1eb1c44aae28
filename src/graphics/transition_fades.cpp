// Cross-fades (types 1 and 14) and flashes to or from white and black (types 6 and 7).
#include "core/user_settings.h"
#include "graphics/compose.h"
#include "graphics/pixel_ops.h"
#include "graphics/transition_effects.h"
#include "platform/clock.h"

namespace nivar::graphics {

void CrossFadeEffect(EffectContext& c, bool recompose) {
  const int32_t fadeTime = TransitionTimeFor(kFadeTime);
  const uint32_t composeMs = recompose ? FirstCompositionMs(c) : 0;
  const StepPlan plan = PlanSteps(recompose ? 1 : 14, c.durationMs, fadeTime, composeMs);
  for (int i = 1; i < plan.steps; ++i) {
    const uint32_t start = platform::TickMs();
    if (recompose) ComposeFrameInto(c.fresh, 0);
    // 0 .. 254: i runs from 1 and the steps are at most 255.
    CrossFade(c.back, 0, 0, c.old, 0, 0, c.width, c.height, c.fresh, 0, 0,
              StepLevel(i, plan.steps));
    PresentScreen();
    if (!c.pacer.Wait(start, plan.stepMs)) return;
  }
}

void FlashEffect(EffectContext& c, int sign) {
  const StepPlan plan = PlanSteps(sign > 0 ? 6 : 7, c.durationMs, TransitionTimeFor(kFlashTime), 0);
  const int stride = 256 / plan.steps;
  if (c.variant == 1) {
    for (int v = 0; v < 255; v += stride) {
      const uint32_t start = platform::TickMs();
      AddBrightness(c.back, c.old, 0, 0, c.width, c.height, sign * v);
      PresentScreen();
      if (!c.pacer.Wait(start, plan.stepMs)) return;
    }
    // The finish shows GraPlane 1: fully white or black, like the last step.
    AddBrightness(c.next, c.fresh, 0, 0, PlaneWidth(c.next), PlaneHeight(c.next), sign * 255);
    return;
  }
  for (int v = 255; v > 0; v -= stride) {
    const uint32_t start = platform::TickMs();
    AddBrightness(c.back, c.fresh, 0, 0, c.width, c.height, sign * v);
    PresentScreen();
    if (!c.pacer.Wait(start, plan.stepMs)) return;
  }
}

}  // namespace nivar::graphics
