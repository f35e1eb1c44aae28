/*
 * Animates star particles on a worker thread and draws them onto a plane. SwitchStarEffect stores
 * the parameters under the star lock and starts the thread, or clears the on flag and stops it.
 * The thread runs star passes, sleeping 1 ms between checks, until its running event is reset or a
 * quit is requested. DrawStars stamps each live star inside the window while holding both the
 * plane lock and the star lock.
 */
#include "graphics/star_effect.h"

#include <algorithm>

#include "core/input_state.h"
#include "core/locks.h"
#include "core/report.h"
#include "core/shared_value.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/plane_lock.h"
#include "graphics/star_stamp.h"
#include "platform/clock.h"

namespace nivar::graphics {

namespace {

constexpr uint32_t kStopWaitMs = 10000;

StarEffectState& Stars() {
  return Graphics().stars;
}

bool QuitRequested() {
  const auto& quit = Graphics().hooks.quitRequested;
  return quit && quit();
}

// The window's pointer as the engine knows it, so scripted input moves the stars too.
GamePoint Pointer() {
  GamePoint p;
  GetCursorInGame(&p);
  return p;
}

void StarThreadMain(const std::shared_ptr<platform::Event>& running) {
  StarEffectState& s = Stars();
  StarPacer pacer = StartStarPacer(platform::TickMs());
  const auto goOn = [&running] {
    platform::SleepMs(1);
    return !QuitRequested() && running->IsSet();
  };
  for (;;) {
    // When the effect is off, the stop and quit checks also run before the pass, so the thread can
    // end without drawing another one.
    if (LoadShared(s.on) == 0 && !goOn()) return;
    RunStarPass(pacer, platform::TickMs(), s.table, Locks().star, Pointer);
    if (!goOn()) return;
  }
}

}  // namespace

void SwitchStarEffect(int on, const StarParams& params) {
  FrameGuard frame;
  StarEffectState& s = Stars();
  if (on == 0) {
    StoreShared(s.on, uint8_t{0});
    StopStarEffect();
    return;
  }
  {
    platform::LockGuard star(Locks().star);
    s.table.params = params;
    // The count is clamped to 0..kStarRecords before the lock is released; a count of -3, for
    // example, becomes 0.
    s.table.params.count = std::clamp(params.count, 0, kStarRecords);
  }
  // The on flag is raised only after a thread is running, or was already running.
  if (StartStarEffect()) StoreShared(s.on, uint8_t{1});
}

int StartStarEffect() {
  StarEffectState& s = Stars();
  {
    platform::LockGuard star(Locks().star);
    for (StarParticle& p : UsedStars(s.table)) p = StarParticle{};
  }
  // A thread that is running and still signalled is kept; its particles were cleared above either
  // way.
  if (s.running && s.running->IsSet() && s.thread.Running()) return 1;
  // Signalled before the thread runs, so a stop that comes first is never undone.
  auto running = std::make_shared<platform::Event>(true);
  if (!s.thread.Start([running] { StarThreadMain(running); })) {
    ReportError("CreateEvent Error");
    return 0;
  }
  s.running = std::move(running);
  return 1;
}

void StopStarEffect() {
  StarEffectState& s = Stars();
  if (!s.running) return;
  s.running->Reset();
  // Waits up to kStopWaitMs for the thread, then drops the event.
  s.thread.WaitExit(kStopWaitMs);
  s.running.reset();
}

void DrawStars(Plane& target) {
  GraphicsState& g = Graphics();
  if (LoadShared(g.stars.on) != 1) return;
  PlaneWriteLock planes;
  if (!planes.MayDraw()) return;
  platform::LockGuard star(Locks().star);
  const StarTable& t = g.stars.table;
  const int width = g.config.windowWidth, height = g.config.windowHeight;
  for (const StarParticle& p : UsedStars(t)) {
    // Stars that are dead or lie left of or above the window are skipped.
    if (p.x < 0 || p.y < 0 || p.life <= 0) continue;
    // Far beyond the window the position would not fit an int; such a star is skipped anyway.
    if (p.x >= width || p.y >= height) continue;
    StampStar(target, static_cast<int>(p.x), static_cast<int>(p.y), StarStrength(p.life),
              t.params.colourMode, width, height);
  }
}

void ClearStarEffect() {
  FrameGuard frame;
  StarEffectState& s = Stars();
  StoreShared(s.on, uint8_t{0});
  platform::LockGuard star(Locks().star);
  s.table.params = StarParams{};
}

void HideStars() {
  StoreShared(Stars().on, uint8_t{0});
}

}  // namespace nivar::graphics
