// Holds the frame semaphore for a scope. A wait that times out proceeds as the engine always has,
// but releases nothing it did not acquire, so the semaphore keeps its meaning afterwards.
#pragma once

#include "core/locks.h"

namespace nivar::graphics {

class FrameGuard {
 public:
  FrameGuard() : acquired_(Locks().frame.Acquire(kFrameWaitMs)) {}
  ~FrameGuard() {
    if (acquired_) Locks().frame.Release();
  }
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;

 private:
  bool acquired_;
};

}  // namespace nivar::graphics
