// Starting, stopping, pausing and querying script threads; the script mutex.
#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_report.h"
#include "script/threads.h"
#include "core/locks.h"

namespace nivar::script {
namespace {

// The thread number and the evaluated text go straight to ScriptCreateThread; a text that does not
// evaluate is passed as empty.
Step CreateThread(Interp&, const Args& a) {
  ScriptCreateThread(a.Int(0), a.Text(1).value_or(""));
  return Step::kNext;
}

Step EndThread(Interp&, const Args& a) {
  ScriptEndThread(a.Int(0));
  return Step::kNext;
}

// Writes 1 while the thread's running flag is set and 0 otherwise. A number refused by
// CheckThreadNo leaves the register unchanged.
Step ThreadStateGet(Interp&, const Args& a) {
  platform::LockGuard guard(Locks().interpreter);
  const int32_t n = a.Int(0);
  if (CheckThreadNo(n)) InsertRegister(a.Raw(1), State().slots[n].running.IsSet() ? 1 : 0);
  return Step::kNext;
}

Step ThreadNoGet(Interp& it, const Args& a) {
  platform::LockGuard guard(Locks().interpreter);
  // The destination's current value is checked before it is overwritten with this thread's number.
  // A value at or above kThreadCount is reported and the register keeps it.
  const int32_t current = IntValue(a.Raw(0));
  if (current >= kThreadCount) {
    ReportError("线程编号不合法 : " + std::to_string(current));
    return Step::kNext;
  }
  InsertRegister(a.Raw(0), it.threadNo);
  return Step::kNext;
}

// A test-and-set done under the interpreter lock, so no other thread's statement can run between
// the test and the set. Flag 0 becomes 1 and the result is 1 (taken); flag 1 gives result 0
// (already held).
Step EnterExclusive(Interp& it, const Args& a) {
  platform::LockGuard guard(Locks().interpreter);
  const int32_t flag = IntValue(a.Raw(0));
  if (flag == 0) {
    InsertRegister(a.Raw(0), 1);
    InsertRegister(a.Raw(1), 1);
  } else if (flag == 1) {
    InsertRegister(a.Raw(1), 0);
  } else {
    ReportError("ThreadEnterExclusiveAccessInt指令的比较变量未初始化，或值不合法");
  }
  // pc is already past the arguments here, so the recorded restart position is the statement after
  // this one.
  RecordPosition(it, it.rec->pc);
  return Step::kNext;
}

// The reverse of EnterExclusive: flag 1 is cleared to 0 with result 1; flag 0 gives result 0
// because nothing was held.
Step LeaveExclusive(Interp& it, const Args& a) {
  platform::LockGuard guard(Locks().interpreter);
  const int32_t flag = IntValue(a.Raw(0));
  if (flag == 0) {
    InsertRegister(a.Raw(1), 0);
  } else if (flag == 1) {
    InsertRegister(a.Raw(0), 0);
    InsertRegister(a.Raw(1), 1);
  } else {
    ReportError("ThreadLeaveExclusiveAccessInt指令的比较变量值不合法");
  }
  RecordPosition(it, it.rec->pc);
  return Step::kNext;
}

Step ThreadSleep(Interp&, const Args& a) {
  // SleepChecked returning false ends the thread.
  return SleepChecked(a.Int(0)) ? Step::kNext : Step::kEnd;
}

// Pause and resume only write the run gate (0 or 1). ThreadRunStateGet reads the same flag back,
// so it reports 1 for running and 0 for paused.
Step SetGate(const Args& a, uint8_t value) {
  const int32_t n = a.Int(0);
  if (CheckThreadNo(n)) StoreFlag(State().game.threads[n].runGate, value);
  return Step::kNext;
}

Step ThreadPause(Interp&, const Args& a) {
  return SetGate(a, 0);
}

Step ThreadResume(Interp&, const Args& a) {
  return SetGate(a, 1);
}

Step ThreadRunStateGet(Interp&, const Args& a) {
  const int32_t n = a.Int(0);
  if (CheckThreadNo(n)) InsertRegister(a.Raw(1), LoadFlag(State().game.threads[n].runGate));
  return Step::kNext;
}

const InstructionRegistrar kThreadControl{{
    {80, "ScriptCreateThread", "it", &CreateThread},
    {81, "ScriptEndThread", "i", &EndThread},
    {82, "ThreadStateGet", "iv", &ThreadStateGet},
    {83, "ThreadNoGet", "v", &ThreadNoGet},
    {84, "ThreadEnterExclusiveAccessInt", "vv", &EnterExclusive},
    {85, "ThreadLeaveExclusiveAccessInt", "vv", &LeaveExclusive},
    {86, "ThreadSleep", "i", &ThreadSleep},
    {87, "ThreadPause", "i", &ThreadPause},
    {88, "ThreadResume", "i", &ThreadResume},
    {89, "ThreadRunStateGet", "iv", &ThreadRunStateGet},
}};

}  // namespace
}  // namespace nivar::script
