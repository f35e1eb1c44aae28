/*
 * Implements the real and manual clocks and the process-wide switch between them; GetClock reads
 * whichever clock SetClock last stored, the real one by default.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace nivar::platform {

uint32_t RealClock::TickMs() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The cast keeps only the low 32 bits, so the tick wraps about every 49.7 days; Elapsed absorbs
  // the wrap.
  return static_cast<uint32_t>(ms.count());
}

void RealClock::SleepMs(uint32_t ms) {
  if (ms == 0) {
    // A zero sleep still yields, so polling loops give other threads a turn.
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

LocalTime RealClock::Now() {
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&secs, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,          tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     static_cast<int>(ms)};
}

void ManualClock::SleepMs(uint32_t ms) {
  // Time jumps by the whole sleep at once, so waits cost no real time in tests.
  now_.fetch_add(ms);
  std::this_thread::yield();
}

namespace {
RealClock g_realClock;
std::atomic<Clock*> g_clock{&g_realClock};
}  // namespace

Clock& GetClock() {
  return *g_clock.load(std::memory_order_acquire);
}

void SetClock(Clock* clock) {
  // Null restores the real clock, so the stored pointer is never null and GetClock can dereference
  // it.
  g_clock.store(clock ? clock : &g_realClock, std::memory_order_release);
}

}  // namespace nivar::platform
