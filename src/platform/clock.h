// The millisecond clock, sleeps and local time. Tests swap in a manual clock.
#pragma once

#include <atomic>
#include <cstdint>

namespace nivar::platform {

struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds that wrap at 2^32 like the system tick; compare with Elapsed().
  virtual uint32_t TickMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  virtual LocalTime Now() = 0;
};

// Monotonic clock; TickMs starts at an arbitrary point, as the system tick does.
class RealClock final : public Clock {
 public:
  uint32_t TickMs() override;
  void SleepMs(uint32_t ms) override;
  LocalTime Now() override;
};

// A clock whose sleeps advance time at once; tests set and advance it by hand.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint32_t start = 0) : now_(start) {}
  uint32_t TickMs() override { return now_.load(); }
  void SleepMs(uint32_t ms) override;
  LocalTime Now() override { return local_; }
  void Advance(uint32_t ms) { now_.fetch_add(ms); }
  void Set(uint32_t ms) { now_.store(ms); }
  void SetLocalTime(const LocalTime& t) { local_ = t; }

 private:
  std::atomic<uint32_t> now_;
  LocalTime local_{2000, 1, 1, 0, 0, 0, 0};
};

// The process's clock (a RealClock unless a test installed another).
Clock& GetClock();
// Installs `clock` (nullptr: back to the real one). The clock must outlive its use.
void SetClock(Clock* clock);

inline uint32_t TickMs() {
  return GetClock().TickMs();
}
inline void SleepMs(uint32_t ms) {
  GetClock().SleepMs(ms);
}
inline LocalTime Now() {
  return GetClock().Now();
}

// Wrap-safe time since `start`.
inline uint32_t Elapsed(uint32_t now, uint32_t start) {
  return now - start;
}

}  // namespace nivar::platform
