// The plane lock held for one pixel operation. Shutdown suspends drawing and then frees the planes
// under this lock, so an operation that finds drawing suspended must leave every buffer alone:
// the plane records it was handed may already point at freed memory.
#pragma once

#include "core/locks.h"
#include "graphics/graphics_state.h"

namespace nivar::graphics {

class PlaneWriteLock {
 public:
  PlaneWriteLock() : lock_(Locks().plane) {}
  PlaneWriteLock(const PlaneWriteLock&) = delete;
  PlaneWriteLock& operator=(const PlaneWriteLock&) = delete;

  bool MayDraw() const { return Graphics().drawingSuspended.load() == 0; }

 private:
  platform::LockGuard lock_;
};

}  // namespace nivar::graphics
