/*
 * Lets other threads run a function on the main thread and block until it returns a result. Call
 * puts a Pending that lives on the caller's stack into the queue and fires the wake callback.
 * Drain, on the main thread, runs each entry outside the lock and marks it done. Close marks the
 * rest done, with 0 as their result. Attach must come first: until a wake callback is set, Call
 * returns 0.
 */
#include "platform/main_calls.h"

namespace nivar::platform {

void MainCallQueue::Attach(std::thread::id mainThread, std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  mainThread_ = mainThread;
  wake_ = std::move(wake);
  closed_ = false;
}

intptr_t MainCallQueue::Call(std::function<intptr_t()> call) {
  std::function<void()> wake;
  Pending pending{std::move(call)};
  {
    std::lock_guard lock(mutex_);
    if (closed_ || !wake_) return 0;
    if (std::this_thread::get_id() == mainThread_) {
      // Run outside the lock: the call may itself queue or call.
      wake = nullptr;
    } else {
      // The queued pointer stays valid because this thread does not return until done is set,
      // either by Drain or by Close.
      queue_.push_back(&pending);
      wake = wake_;
    }
  }
  if (!wake) return pending.call();
  wake();
  std::unique_lock lock(mutex_);
  doneCv_.wait(lock, [&] { return pending.done; });
  return pending.result;
}

void MainCallQueue::Drain() {
  for (;;) {
    Pending* next;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      next = queue_.front();
      queue_.pop_front();
    }
    intptr_t result = next->call();
    {
      std::lock_guard lock(mutex_);
      next->result = result;
      next->done = true;
    }
    doneCv_.notify_all();
  }
}

void MainCallQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (Pending* p : queue_) p->done = true;
  queue_.clear();
  doneCv_.notify_all();
}

MainCallQueue& MainCalls() {
  static MainCallQueue* queue = new MainCallQueue();  // outlives stray threads at exit
  return *queue;
}

}  // namespace nivar::platform
