// Rule wipes (types 2 and 15) and the stamp wipe (type 16).
#include "core/user_settings.h"
#include "graphics/compose.h"
#include "graphics/picture_load.h"
#include "graphics/pixel_ops.h"
#include "graphics/rule_blend.h"
#include "graphics/transition_effects.h"
#include "platform/clock.h"

namespace nivar::graphics {

namespace {

constexpr int kStampRows = 9, kStampColumns = 8;
constexpr int kStampTop = -155, kStampRowStep = 91;
constexpr int kStampLeftEven = -217, kStampLeftOdd = -152, kStampColumnStep = 130;

}  // namespace

void RuleWipeEffect(EffectContext& c, bool recompose) {
  // A rule that cannot be loaded leaves the zeroed plane: an all-black rule.
  LoadPicture(c.pictureName, c.scratch);
  const int32_t wipeTime = TransitionTimeFor(kWipeTime);
  const uint32_t composeMs = recompose ? FirstCompositionMs(c) : 0;
  const StepPlan plan = PlanSteps(recompose ? 2 : 15, c.durationMs, wipeTime, composeMs);
  if (plan.steps == 1) return;
  // A quarter of the steps more on each side, so the soft edge enters and leaves completely.
  const int q = plan.steps / 4;
  for (int i = -q; i < plan.steps + q; ++i) {
    const uint32_t start = platform::TickMs();
    if (recompose) ComposeFrameInto(c.fresh, 0);
    RuleBlend(c.back, c.fresh, c.old, c.scratch, 0, 0, c.width, c.height, StepLevel(i, plan.steps),
              c.variant == 1);
    PresentScreen();
    if (!c.pacer.Wait(start, plan.stepMs)) return;
  }
}

void StampWipeEffect(EffectContext& c) {
  LoadPicture(c.pictureName, c.scratch);
  const int32_t stepMs = c.durationMs / (kStampRows * kStampColumns);
  const int w = PlaneWidth(c.scratch), h = PlaneHeight(c.scratch);
  for (const int at : RandomOrder(kStampRows * kStampColumns, platform::TickMs())) {
    const uint32_t start = platform::TickMs();
    const int row = at / kStampColumns, column = at % kStampColumns;
    const int x = (row % 2 == 0 ? kStampLeftEven : kStampLeftOdd) + kStampColumnStep * column;
    BlendMasked(c.back, x, kStampTop + kStampRowStep * row, w, h, c.scratch, 0, 0, 255);
    PresentScreen();
    if (!c.pacer.Wait(start, stepMs)) return;
  }
}

}  // namespace nivar::graphics
