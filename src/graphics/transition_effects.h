// What the transition effects share: the work planes, the area they draw, how a step waits, the
// step counts, and the effects themselves, which the measurement runs as well.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/plane.h"

namespace nivar::graphics {

inline constexpr int kNoEffect = -1;

// The effect a transition type runs at an effect speed (0 instant, 1 shortened, anything else
// normal), or kNoEffect.
int MapEffect(int speed, int type);

// Steps of the timed effects (types 1, 2, 6, 7, 14, 15) and how long each lasts, from the
// duration, the effect's transition time and, for types 1 and 2, the cost of one composition.
struct StepPlan {
  int steps;
  int32_t stepMs;
};
StepPlan PlanSteps(int type, int32_t durationMs, int32_t transitionTime, uint32_t composeMs);

// 1 .. 255 steps from a raw count.
int ClampSteps(int64_t raw);
// floor(256 * i / steps) - 1 with the division truncating toward zero, as the engine always has
// (i runs below 0 in the wipes).
inline int StepLevel(int i, int steps) {
  return 256 * i / steps - 1;
}

// The transition time `index` (TransitionTime order); one found at 0 is set to 1 first.
int32_t TransitionTimeFor(int index);

// How an effect waits between steps. A transition waits until the step time has passed since
// the step began, in 1 ms sleeps, and ends early on quit, on Ctrl, or on a left click when the
// player lets clicks end effects; the measurement sleeps 1 ms after every step.
class StepPacer {
 public:
  virtual ~StepPacer() = default;
  // False when the effect is to end now.
  virtual bool Wait(uint32_t stepStart, int32_t stepMs) = 0;
};

class TransitionPacer final : public StepPacer {
 public:
  bool Wait(uint32_t stepStart, int32_t stepMs) override;
};

class MeasurePacer final : public StepPacer {
 public:
  bool Wait(uint32_t stepStart, int32_t stepMs) override;
  int steps() const { return steps_; }
  bool quit() const { return quit_; }

 private:
  int steps_ = 0;
  bool quit_ = false;
};

// One 1 ms sleep; false once the quit flag is seen (counted as presentation's quit counter).
bool SleepOneMs();
// The quit flag, counted when seen.
bool QuitSeen();

// A plane that frees itself.
struct OwnedPlane {
  OwnedPlane() = default;
  OwnedPlane(const OwnedPlane&) = delete;
  OwnedPlane& operator=(const OwnedPlane&) = delete;
  ~OwnedPlane() { FreePlane(plane); }
  Plane plane;
};

// What an effect draws with. All drawing goes to the back buffer unless an effect says so.
struct EffectContext {
  Plane& back;        // GraPlane 0
  Plane& next;        // GraPlane 1, the new scene as the script left it
  Plane& old;         // the old picture
  Plane& fresh;       // the new picture with the message window's extras
  Plane& scratch;     // rule and stamp pictures, the mosaic's blend
  int width, height;  // the game screen, cut to the window
  int32_t durationMs;
  int variant;
  std::string_view pictureName;
  StepPacer& pacer;
};

// The game screen, ScreenXsize x ScreenYsize, cut to the window the planes are made for.
int ScreenAreaWidth();
int ScreenAreaHeight();
void PresentScreen();
// Composes the new scene into the second work plane and presents the screen once: the
// milliseconds that took, which the re-composing effects add to each step's cost.
uint32_t FirstCompositionMs(EffectContext& c);

// The frame-tick holds, through the references the script engine bound.
void HoldScreenDrawing(bool on);
void HoldFrameTick(bool on);

// Type 0: GraPlane 1 composed again, with the message window's extras, in the back buffer and
// on screen.
void CutToNextScene();
// Types 1 (recompose: the new scene keeps moving) and 14.
void CrossFadeEffect(EffectContext& c, bool recompose);
// Types 6 (white, sign +1) and 7 (black, sign -1).
void FlashEffect(EffectContext& c, int sign);
// Types 2 (recompose) and 15.
void RuleWipeEffect(EffectContext& c, bool recompose);
void StampWipeEffect(EffectContext& c);
void MosaicEffect(EffectContext& c);
void OrderedDissolveEffect(EffectContext& c);
void RandomDissolveEffect(EffectContext& c);
// Types 8 (vertical strips) and 9.
void CurtainEffect(EffectContext& c, bool vertical);
// Types 10 (vertical lines) and 11.
void BlindEffect(EffectContext& c, bool vertical);
// Types 12 (horizontal) and 13.
void PushEffect(EffectContext& c, bool horizontal);
// One frame of a push by `offset` pixels.
void DrawPush(EffectContext& c, bool horizontal, int offset);

// A random order of 0 .. n-1 from the runtime's rand() seeded with `seed`: draws modulo n, a
// position already taken drawn again.
std::vector<int> RandomOrder(int n, uint32_t seed);

// The mosaic of `src` at transition level 0 .. 7 into `dst` over (0, 0, w, h): blocks from the
// top-left corner, each the colour of its centre pixel (the centre of what lies inside at the
// right and bottom edges).
void DrawTransitionMosaic(Plane& dst, const Plane& src, int level, int w, int h);

}  // namespace nivar::graphics
