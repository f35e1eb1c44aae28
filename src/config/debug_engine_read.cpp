#include "config/debug_engine_read.h"

#include <algorithm>
#include <cstring>

#include "core/locks.h"
#include "graphics/graphics_state.h"
#include "movie/movie.h"
#include "platform/clock.h"
#include "script/engine_state.h"

namespace nivar::config {

namespace {

template <typename Table>
std::vector<std::string> UsedNames(const Table& table) {
  std::vector<std::string> names;
  for (const auto& rec : table.slots) {
    if (rec.used == 1) names.emplace_back(rec.name, strnlen(rec.name, sizeof rec.name));
  }
  return names;
}

}  // namespace

BoundedHold::BoundedHold(platform::Lock& lock) : lock_(lock) {
  const uint32_t start = platform::TickMs();
  while (!(held_ = lock_.try_lock())) {
    if (platform::Elapsed(platform::TickMs(), start) >= kDebugWaitMs) return;
    platform::SleepMs(1);
  }
}

BoundedHold::~BoundedHold() {
  if (held_) lock_.unlock();
}

std::optional<std::array<std::vector<std::string>, 4>> ReadRegisterNames() {
  std::array<std::vector<std::string>, 4> names;
  {
    BoundedHold hold(Locks().variable);
    if (!hold.held()) return std::nullopt;
    const script::ScriptEngineState& s = script::State();
    names[0] = UsedNames(s.game.localInt);
    names[1] = UsedNames(s.game.localChar);
    names[2] = UsedNames(s.global.globalInt);
    names[3] = UsedNames(s.global.globalChar);
  }
  // std::string compares its bytes as unsigned values, a prefix first.
  for (int i = 0; i < 3; ++i) std::sort(names[i].begin(), names[i].end());
  return names;
}

std::optional<LiveLayers> ReadLiveLayers() {
  if (!Locks().frame.Acquire(kDebugWaitMs)) return std::nullopt;
  const graphics::GraphicsState& g = graphics::Graphics();
  const int count = std::clamp(g.config.maxLayer, 0, graphics::kLayerCapacity);
  LiveLayers out;
  out.slots.assign(g.layers.live, g.layers.live + count);
  out.background = g.layers.liveBackground;
  Locks().frame.Release();
  return out;
}

std::optional<int> ReadVideoState(int slot) {
  // The query takes the movie semaphore without a limit; it is only asked once the semaphore
  // was seen free, so a script thread that holds it for long cannot stall the window.
  if (!Locks().movie.Acquire(kDebugWaitMs)) return std::nullopt;
  Locks().movie.Release();
  return movie::VideoStateGet(slot);
}

}  // namespace nivar::config
