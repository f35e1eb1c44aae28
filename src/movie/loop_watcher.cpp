#include "movie/loop_watcher.h"

#include "movie/player.h"
#include "platform/clock.h"

namespace nivar::movie {
namespace {
constexpr uint32_t kPollMs = 5;
}  // namespace

bool LoopWatcher::Start(std::shared_ptr<MoviePlayer> player) {
  auto shared = std::make_shared<Shared>();
  // Signalled before the thread runs, so a Stop that comes first is never undone.
  shared->active.Set();
  const bool started = thread_.Start([shared, player = std::move(player)] {
    while (shared->active.IsSet()) {
      if (player->TakeComplete()) {
        player->SeekMs(0);
        shared->loops.fetch_add(1);
      }
      platform::SleepMs(kPollMs);
    }
  });
  if (!started) return false;
  shared_ = std::move(shared);
  return true;
}

void LoopWatcher::Stop(uint32_t timeoutMs) {
  if (!Watching()) return;
  shared_->active.Reset();
  thread_.WaitExit(timeoutMs);
}

}  // namespace nivar::movie
