// The input thread: a keyboard snapshot every pass, and every 16, 24 or 32 ms (by the
// frame-rate mode) the frame composed and presented unless a frame-tick hold is set.
#pragma once

#include <cstdint>
#include <functional>

namespace nivar {

struct TickTiming {
  uint32_t periodMs;
  uint32_t sleepMs;
};

// Mode 1: 24/20 ms, mode 2: 16/10 ms, anything else: 32/30 ms.
TickTiming TimingForMode(int32_t frameRateMode);

// One pass of the thread's loop without its sleep. `last` is the time of the last tick;
// `frame` composes and presents. Returns the time to sleep.
uint32_t InputThreadPass(uint32_t* last, const std::function<void()>& frame);

// Sets the run flag and starts the thread; false when no thread could be made.
bool StartInputThread(std::function<void()> frame);
// Clears the run flag and waits, in 100 ms sleeps, until the thread has set it back.
void StopInputThread();

}  // namespace nivar
