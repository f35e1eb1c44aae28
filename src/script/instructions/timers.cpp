// Ten millisecond timers and the waits.
#include "platform/clock.h"
#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_report.h"
#include "script/threads.h"

namespace nivar::script {
namespace {

bool TimerNumberOk(int32_t n) {
  if (n >= 0 && n < kTimerCount) return true;
  ReportError("计时器编号请设为０～９");
  return false;
}

Step TimerStart(Interp&, const Args& a) {
  const int32_t n = a.Int(0);
  if (TimerNumberOk(n)) State().timers[n] = platform::TickMs();
  return Step::kNext;
}

Step TimerGet(Interp&, const Args& a) {
  const int32_t n = a.Int(0);
  if (TimerNumberOk(n)) {
    InsertRegister(a.Raw(1), static_cast<int32_t>(platform::TickMs() - State().timers[n]));
  }
  return Step::kNext;
}

// Elapsed time is compared, so a wait across the wrap of the tick lasts as long as any other.
Step Wait(Interp&, const Args& a) {
  const uint32_t ms = a.Int(0) > 0 ? static_cast<uint32_t>(a.Int(0)) : 0;
  const uint32_t start = platform::TickMs();
  while (platform::Elapsed(platform::TickMs(), start) < ms) {
    if (!SleepChecked(1)) return Step::kEnd;
  }
  return Step::kNext;
}

// Waits until `ms` have passed since timer n was started, reading both arguments again on
// every poll.
Step TimerWait(Interp&, const Args& a) {
  while (true) {
    const int32_t n = IntValue(a.Raw(0));
    if (!TimerNumberOk(n)) return Step::kNext;
    const int32_t ms = IntValue(a.Raw(1));
    const uint32_t limit = ms > 0 ? static_cast<uint32_t>(ms) : 0;
    if (platform::Elapsed(platform::TickMs(), State().timers[n]) > limit) return Step::kNext;
    if (!SleepChecked(1)) return Step::kEnd;
  }
}

const InstructionRegistrar kTimers{{
    {44, "TimerStart", "i", &TimerStart},
    {45, "TimerGet", "iv", &TimerGet},
    {46, "Wait", "i", &Wait},
    {48, "TimerWait", "ss", &TimerWait},
}};

}  // namespace
}  // namespace nivar::script
