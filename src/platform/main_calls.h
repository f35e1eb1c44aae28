// Synchronous calls onto the main thread, standing in for messages sent to the window from
// other threads. The main loop runs queued calls each time it wakes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace nivar::platform {

class MainCallQueue {
 public:
  // `wake` makes the main loop run Drain soon (it is called from the calling thread).
  void Attach(std::thread::id mainThread, std::function<void()> wake);

  // Runs `call` on the main thread and returns its result. On the main thread it runs at once
  // (a queued call would wait for itself). After Close it runs nothing and returns 0, as a
  // message sent to a destroyed window does.
  intptr_t Call(std::function<intptr_t()> call);

  // Main thread: runs every queued call.
  void Drain();
  // Main thread: refuses further calls and answers the waiting ones with 0.
  void Close();

 private:
  struct Pending {
    std::function<intptr_t()> call;
    intptr_t result = 0;
    bool done = false;
  };
  std::mutex mutex_;
  std::condition_variable doneCv_;
  std::deque<Pending*> queue_;
  std::thread::id mainThread_;
  std::function<void()> wake_;
  bool closed_ = false;
};

// The process's queue.
MainCallQueue& MainCalls();

}  // namespace nivar::platform
