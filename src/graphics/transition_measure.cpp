// How long one step of each transition takes on this computer. Each measurement draws its
// effect's steps into the back buffer, presents every step and sleeps 1 ms after it; the screen
// is put back afterwards.
#include <algorithm>

#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "graphics/picture_load.h"
#include "graphics/pixel_ops.h"
#include "graphics/rule_blend.h"
#include "graphics/transition.h"
#include "graphics/transition_effects.h"
#include "platform/clock.h"

namespace nivar::graphics {

namespace {

// Measurement numbers run from 1 to kTransitionTimeCount; MeasureTransitionTime turns one into the
// zero-based index by subtracting 1.
constexpr int kFirstWhich = 1, kLastWhich = kTransitionTimeCount;
// Pause between two measurements in MeasureTransitionTimes; the quit flag is checked after each
// pause.
constexpr uint32_t kPauseMs = 200;
// Duration handed to the two push effects: PushEffect stops once the elapsed time reaches
// durationMs, so with 0 it would draw nothing.
constexpr int32_t kPushMs = 100;

// The screen as it was, a second picture, the rule and a scratch plane.
class Measurement {
 public:
  // Fails while graphics are not created or drawing is suspended; otherwise makes four
  // window-sized planes and saves planes 0 and 1 in them, so the steps can draw over plane 0
  // freely.
  bool Prepare() {
    GraphicsState& g = Graphics();
    if (!g.created || g.drawingSuspended.load() != 0) return false;
    const int w = g.config.windowWidth, h = g.config.windowHeight;
    for (OwnedPlane* p : {&screen_, &other_, &rule_, &scratch_})
      if (!CreatePlane(p->plane, w, h)) return false;
    CopyRect(screen_.plane, 0, 0, w, h, PlaneByNumber(0), 0, 0, 0);
    CopyRect(other_.plane, 0, 0, w, h, PlaneByNumber(1), 0, 0, 0);
    return true;
  }

  // Milliseconds per step of transition time `index`; 0 when the quit flag cut it short.
  int32_t Measure(int index) {
    const uint32_t start = platform::TickMs();
    MeasurePacer pacer;
    const bool done = Run(index, pacer);
    const uint32_t elapsed = platform::Elapsed(platform::TickMs(), start);
    if (!done) return 0;
    // The elapsed time includes the 1 ms sleep after every step. Fade, wipe and flash divide by
    // fixed counts, and the other effects by the steps the pacer counted, at least 1. The +1 keeps
    // every finished result at 1 or more, e.g. 200 ms / 40 + 1 = 6, so 0 only ever means a quit.
    switch (index) {
      case kFadeTime:
      case kWipeTime:
        return static_cast<int32_t>(elapsed / 40 + 1);
      case kFlashTime:
        return static_cast<int32_t>(elapsed / 32 + 1);
      default:
        return static_cast<int32_t>(elapsed / static_cast<uint32_t>(std::max(pacer.steps(), 1)) +
                                    1);
    }
  }

  // Puts the screen saved by Prepare back into plane 0 and shows it.
  void Restore() {
    const PlaneConfig& c = Graphics().config;
    CopyRect(PlaneByNumber(0), 0, 0, c.windowWidth, c.windowHeight, screen_.plane, 0, 0, 0);
    PresentScreen();
  }

 private:
  // False when the quit flag ended it.
  bool Run(int index, MeasurePacer& pacer) {
    Plane& back = PlaneByNumber(0);
    // Steps cover only the game screen's area, the smaller of screen and window, though the planes
    // are window-sized.
    const int w = ScreenAreaWidth(), h = ScreenAreaHeight();
    switch (index) {
      case kFadeTime:
        // Starting at -1 makes the first level clamp to 0, then 7, 15 and so on up to 247.
        for (int a = -1; a < 255; a += 8) {
          CrossFade(back, 0, 0, screen_.plane, 0, 0, w, h, other_.plane, 0, 0,
                    std::clamp(a, 0, 255));
          PresentScreen();
          if (!pacer.Wait(0, 0)) return false;
        }
        return true;
      case kWipeTime:
        LoadPicture("wipe1", rule_.plane);
        for (int level = -1; level < 255; level += 8) {
          RuleBlend(back, other_.plane, screen_.plane, rule_.plane, 0, 0, w, h, level, false);
          PresentScreen();
          if (!pacer.Wait(0, 0)) return false;
        }
        return true;
      case kFlashTime:
        for (int v = 0; v < 256; v += 4) {
          AddBrightness(back, screen_.plane, 0, 0, w, h, v);
          PresentScreen();
          if (!pacer.Wait(0, 0)) return false;
        }
        return true;
      default:
        return RunEffect(index, pacer);
    }
  }

  // The other eight run their effect's own loops, every step 1 ms apart.
  bool RunEffect(int index, MeasurePacer& pacer) {
    const int32_t duration = index == kScroll1Time || index == kScroll2Time ? kPushMs : 0;
    EffectContext c{PlaneByNumber(0),
                    PlaneByNumber(1),
                    screen_.plane,
                    other_.plane,
                    scratch_.plane,
                    ScreenAreaWidth(),
                    ScreenAreaHeight(),
                    duration,
                    0,
                    "",
                    pacer};
    switch (index) {
      case kDitherTime:
        OrderedDissolveEffect(c);
        break;
      case kBlind1Time:
      case kBlind2Time:
        BlindEffect(c, index == kBlind1Time);
        break;
      case kCurtain1Time:
      case kCurtain2Time:
        CurtainEffect(c, index == kCurtain1Time);
        break;
      case kScroll1Time:
      case kScroll2Time:
        PushEffect(c, index == kScroll1Time);
        break;
      default:
        MosaicEffect(c);
        break;
    }
    // The effects return nothing, so whether the quit flag cut one short is read from the pacer.
    return !pacer.quit();
  }

  OwnedPlane screen_, other_, rule_, scratch_;
};

}  // namespace

int32_t MeasureTransitionTime(int which) {
  Measurement m;
  // When the range check fails after Prepare succeeded, nothing has been drawn yet, so returning
  // without Restore leaves the screen untouched.
  if (!m.Prepare() || which < kFirstWhich || which > kLastWhich) return 0;
  const int32_t value = m.Measure(which - 1);
  m.Restore();
  return value;
}

void MeasureTransitionTimes() {
  Measurement m;
  if (!m.Prepare()) return;
  for (int index = 0; index < kTransitionTimeCount; ++index) {
    if (index > 0) {
      platform::SleepMs(kPauseMs);
      if (QuitSeen()) break;
    }
    const int32_t value = m.Measure(index);
    // A quit ends the run; times measured before it stay stored and the rest keep their old
    // values.
    if (value == 0) break;
    StoreShared(Settings().transitionTimes[index], value);
  }
  m.Restore();
}

}  // namespace nivar::graphics
