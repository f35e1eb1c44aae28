// Threads that are never joined: each signals an exit event as its last act, so whoever stops
// it can wait with a time-out, and a thread that never ends cannot take the process down.
#pragma once

#include <functional>
#include <memory>

#include "platform/sync.h"

namespace nivar::platform {

class ThreadSlot {
 public:
  ThreadSlot() = default;
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  // Starts `body` on a new detached thread. False when the system refused a thread.
  bool Start(std::function<void()> body);
  bool Running() const { return exited_ && !exited_->IsSet(); }
  // True when the thread has ended within timeoutMs (or was never started).
  bool WaitExit(uint32_t timeoutMs);

 private:
  std::shared_ptr<Event> exited_;  // shared with the thread, which may outlive the slot
};

}  // namespace nivar::platform
