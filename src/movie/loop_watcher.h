// The watcher of a looping slot: a thread that takes the player's "complete" event every 5 ms
// and starts the movie again from its beginning.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/sync.h"
#include "platform/thread.h"

namespace nivar::movie {

class MoviePlayer;

class LoopWatcher {
 public:
  // False when no thread could start; the movie then plays once.
  bool Start(std::shared_ptr<MoviePlayer> player);
  // Ends the watching, waiting at most `timeoutMs` for the thread. The loop count is kept.
  void Stop(uint32_t timeoutMs);
  bool Watching() const { return shared_ && shared_->active.IsSet(); }
  // Loops completed since the watcher started (0 without one).
  int Loops() const { return shared_ ? shared_->loops.load() : 0; }
  void ClearLoops() { shared_.reset(); }

 private:
  struct Shared {
    platform::Event active;
    std::atomic<int> loops{0};
  };
  std::shared_ptr<Shared> shared_;
  platform::ThreadSlot thread_;
};

}  // namespace nivar::movie
