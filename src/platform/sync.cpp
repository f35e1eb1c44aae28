/*
 * Blocks callers on a flag guarded by one mutex and condition variable. Each wait uses a
 * predicate, so spurious wake-ups are absorbed and a signal given before the wait is not lost.
 * Acquire clears the flag for one caller; an event stays set for all.
 */
#include "platform/sync.h"

#include <chrono>

namespace nivar::platform {

bool BinarySemaphore::Acquire(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  auto ready = [this] { return available_; };
  if (timeoutMs == kWaitForever) {
    cv_.wait(lock, ready);
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  available_ = false;
  return true;
}

void BinarySemaphore::Release() {
  {
    std::lock_guard lock(mutex_);
    available_ = true;
  }
  cv_.notify_one();
}

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  cv_.notify_all();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

bool Event::IsSet() {
  std::lock_guard lock(mutex_);
  return signalled_;
}

bool Event::Wait(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  auto ready = [this] { return signalled_; };
  if (timeoutMs == kWaitForever) {
    cv_.wait(lock, ready);
    return true;
  }
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace nivar::platform
