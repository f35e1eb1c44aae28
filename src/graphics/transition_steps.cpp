// Which effect runs and in how many steps.
#include <algorithm>
#include <cmath>

#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/transition_effects.h"

namespace nivar::graphics {

namespace {

constexpr int kLastType = 16;
constexpr int kMaxSteps = 255;

}  // namespace

// Speed 0 keeps effect 0 for types 1 and 2 only; speed 1 turns types 1 and 2 into 1, keeps 14 and
// 15 and turns every other positive type into 5, e.g. (1, 8) gives 5; faster speeds pass types up
// to 16 through.
int MapEffect(int speed, int type) {
  if (type < 0) return kNoEffect;
  if (speed == 0) return type == 1 || type == 2 ? 0 : kNoEffect;
  if (speed == 1) {
    if (type == 0) return kNoEffect;
    if (type <= 2) return 1;
    if (type == 14 || type == 15) return type;
    return 5;
  }
  return type <= kLastType ? type : kNoEffect;
}

int ClampSteps(int64_t raw) {
  return static_cast<int>(std::clamp<int64_t>(raw, 1, kMaxSteps));
}

// The divisors need a positive time, which TransitionTimeFor supplies. Example: type 1, 1000 ms,
// time 3, no composition: raw 333 clamps to 255 steps, spread at 1000 / 255 = 3 ms each.
StepPlan PlanSteps(int type, int32_t durationMs, int32_t transitionTime, uint32_t composeMs) {
  const int64_t d = durationMs, time = transitionTime;
  int64_t raw = 0;
  switch (type) {
    case 1:
      raw = d / (time + composeMs);
      break;
    case 2:
      raw = static_cast<int64_t>(std::trunc(double(d) / (double(time) * 1.5 + composeMs)));
      break;
    case 6:
    case 7:
      raw = d / time;
      break;
    default:
      raw = static_cast<int64_t>(std::trunc(double(d) / (double(time) * 1.5)));
      break;
  }
  const int steps = ClampSteps(raw);
  // Long fades at a short step time run the most steps there are, spread over the duration.
  const bool spread =
      (type == 1 && raw >= kMaxSteps) || ((type == 6 || type == 7) && raw > kMaxSteps);
  return StepPlan{steps, spread ? static_cast<int32_t>(d / kMaxSteps) : transitionTime};
}

int32_t TransitionTimeFor(int index) {
  int32_t& time = Settings().transitionTimes[index];
  // A non-positive stored time is replaced by 1, so PlanSteps never divides by zero through it.
  if (LoadShared(time) <= 0) StoreShared(time, int32_t{1});
  return LoadShared(time);
}

}  // namespace nivar::graphics
