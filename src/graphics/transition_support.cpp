// The surroundings every transition and screen effect shares: waiting between steps and ending
// early, the frame-tick holds and the game screen's area.
#include <algorithm>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/compose.h"
#include "graphics/graphics_state.h"
#include "graphics/transition_effects.h"
#include "platform/clock.h"

namespace nivar::graphics {

namespace {

// Ctrl always ends an effect; a left click only when the player chose so, and it is taken.
bool EndRequested() {
  if (QuitSeen() || IsControlDown() != 0) return true;
  return LoadShared(Settings().clicksEndEffects) != 0 && TakeClick(nullptr, -1) != 0;
}

}  // namespace

bool QuitSeen() {
  GraphicsState& g = Graphics();
  if (!g.hooks.quitRequested || !g.hooks.quitRequested()) return false;
  g.quitCounter.fetch_add(1);
  return true;
}

bool SleepOneMs() {
  platform::SleepMs(1);
  return !QuitSeen();
}

bool TransitionPacer::Wait(uint32_t stepStart, int32_t stepMs) {
  for (;;) {
    if (EndRequested()) return false;
    if (int64_t{platform::Elapsed(platform::TickMs(), stepStart)} >= stepMs) return true;
    platform::SleepMs(1);
  }
}

bool MeasurePacer::Wait(uint32_t, int32_t) {
  ++steps_;
  quit_ = !SleepOneMs();
  return !quit_;
}

int ScreenAreaWidth() {
  const PlaneConfig& c = Graphics().config;
  return std::min(c.screenWidth, c.windowWidth);
}

int ScreenAreaHeight() {
  const PlaneConfig& c = Graphics().config;
  return std::min(c.screenHeight, c.windowHeight);
}

void PresentScreen() {
  const PlaneConfig& c = Graphics().config;
  PresentFrame(0, 0, c.screenWidth, c.screenHeight, 0);
}

uint32_t FirstCompositionMs(EffectContext& c) {
  const uint32_t start = platform::TickMs();
  ComposeFrameInto(c.fresh, 0);
  PresentScreen();
  return platform::Elapsed(platform::TickMs(), start);
}

void HoldScreenDrawing(bool on) {
  uint8_t* hold = Graphics().holds.screenDraw;
  if (hold != nullptr) StoreShared(*hold, uint8_t{on ? uint8_t{1} : uint8_t{0}});
}

void HoldFrameTick(bool on) {
  int32_t* hold = Graphics().holds.autoIntLayer;
  if (hold != nullptr) StoreShared(*hold, int32_t{on ? 1 : 0});
}

}  // namespace nivar::graphics
