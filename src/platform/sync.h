// Locks, semaphores and events shared by every subsystem.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace nivar::platform {

// Every engine lock is re-entrant: a holder may call code that takes the same lock again.
using Lock = std::recursive_mutex;
using LockGuard = std::lock_guard<std::recursive_mutex>;

inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// A semaphore with count 0..1 that any thread may release, not only the one that acquired it.
class BinarySemaphore {
 public:
  explicit BinarySemaphore(bool available = true) : available_(available) {}
  BinarySemaphore(const BinarySemaphore&) = delete;
  BinarySemaphore& operator=(const BinarySemaphore&) = delete;

  // Waits at most timeoutMs (kWaitForever: no limit); true when acquired.
  bool Acquire(uint32_t timeoutMs = kWaitForever);
  bool TryAcquire() { return Acquire(0); }
  // Releasing an available semaphore leaves it available (the count never exceeds 1).
  void Release();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool available_;
};

// A manual-reset event: stays signalled until Reset.
class Event {
 public:
  explicit Event(bool signalled = false) : signalled_(signalled) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet();
  // True when the event was (or became) signalled within timeoutMs.
  bool Wait(uint32_t timeoutMs = kWaitForever);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_;
};

}  // namespace nivar::platform
