/*
 * Checks a queue that runs calls on one attached thread. A call from any other thread fires the
 * wake callback given to Attach and blocks until Drain runs it on the attached thread. A call made
 * on the attached thread runs at once, with no wake. After Close, both pending and later calls
 * answer zero without running.
 */
#include "platform/main_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace nivar::platform {
namespace {

TEST(MainCallQueue, CallFromAnotherThreadRunsOnTheMainThread) {
  MainCallQueue queue;
  std::atomic<int> wakes{0};
  queue.Attach(std::this_thread::get_id(), [&] { ++wakes; });
  std::thread::id ranOn;
  intptr_t result = 0;
  std::thread caller([&] {
    result = queue.Call([&] {
      ranOn = std::this_thread::get_id();
      return intptr_t{42};
    });
  });
  while (wakes == 0) std::this_thread::yield();
  // Drain is reached only after the wake, so the caller's function is already queued; Drain runs
  // it here and unblocks the caller with its value.
  queue.Drain();
  caller.join();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainCallQueue, CallOnTheMainThreadRunsAtOnce) {
  MainCallQueue queue;
  queue.Attach(std::this_thread::get_id(), [] { FAIL() << "no wake-up needed"; });
  EXPECT_EQ(queue.Call([] { return intptr_t{7}; }), 7);
}

TEST(MainCallQueue, ClosedQueueAnswersZeroAndReleasesWaiters) {
  MainCallQueue queue;
  std::atomic<int> wakes{0};
  queue.Attach(std::this_thread::get_id(), [&] { ++wakes; });
  bool ran = false;
  intptr_t result = -1;
  std::thread caller([&] {
    result = queue.Call([&] {
      ran = true;
      return intptr_t{1};
    });
  });
  while (wakes == 0) std::this_thread::yield();
  queue.Close();
  caller.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(queue.Call([] { return intptr_t{5}; }), 0);
}

}  // namespace
}  // namespace nivar::platform
