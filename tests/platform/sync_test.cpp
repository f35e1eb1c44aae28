/*
 * Tests the synchronisation wrappers. The binary semaphore caps its count at one and may be
 * released by any thread, with untimed, timed and try acquisition. The manual-reset event stays
 * set for every waiter until Reset. The lock may be taken again by its holder.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace nivar::platform {
namespace {

TEST(BinarySemaphore, ReleasedByAnotherThreadThanTheOwner) {
  BinarySemaphore sem;
  ASSERT_TRUE(sem.Acquire());
  EXPECT_FALSE(sem.TryAcquire());
  // The release comes from a thread that never acquired, which an owner-bound mutex would not
  // allow.
  std::thread([&] { sem.Release(); }).join();
  EXPECT_TRUE(sem.TryAcquire());
}

TEST(BinarySemaphore, BoundedWaitReportsTimeOut) {
  // It is constructed unsignalled, so the timed acquire must wait out the full 50 ms and fail.
  BinarySemaphore sem(false);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sem.Acquire(50));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(BinarySemaphore, CountNeverExceedsOne) {
  BinarySemaphore sem;
  sem.Release();
  sem.Release();
  EXPECT_TRUE(sem.TryAcquire());
  EXPECT_FALSE(sem.TryAcquire());
}

TEST(BinarySemaphore, WaiterWakesOnRelease) {
  BinarySemaphore sem(false);
  std::atomic<bool> acquired{false};
  std::thread waiter([&] { acquired = sem.Acquire(5000); });
  // The sleep lets the waiter block first; the 5000 ms bound keeps a missed wake from hanging the
  // test.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(acquired);
  sem.Release();
  waiter.join();
  EXPECT_TRUE(acquired);
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
  Event event;
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));  // waiting does not consume it
  event.Reset();
  EXPECT_FALSE(event.Wait(10));
}

TEST(Event, ReleasesEveryWaiter) {
  Event event;
  std::atomic<int> woke{0};
  std::thread a([&] { woke += event.Wait(5000); });
  std::thread b([&] { woke += event.Wait(5000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  event.Set();
  a.join();
  b.join();
  EXPECT_EQ(woke, 2);
}

TEST(Lock, IsReentrant) {
  Lock lock;
  std::lock_guard outer(lock);
  EXPECT_TRUE(lock.try_lock());  // the holder may take it again
  lock.unlock();
}

}  // namespace
}  // namespace nivar::platform
