/*
 * Runs each script thread as a detached OS thread that drives the interpreter. Start, stop and
 * shutdown are coordinated through three per-slot marks. `running` is set by the thread itself and
 * cleared by others to ask it to stop. `started` is set by the launcher and cleared by the thread
 * as it leaves. `exited` is set last. ScriptCreateThread loads the script and resets the thread
 * record before launching, then waits for the thread to mark itself running or to exit. Long waits
 * go through the checked sleeps, which stop early once the quit flag is set and count each time it
 * is noticed.
 */
#include "script/threads.h"

#include <cstring>
#include <string>
#include <thread>

#include "archive/archive_state.h"
#include "platform/clock.h"
#include "script/engine_state.h"
#include "script/hooks.h"
#include "script/interpreter.h"
#include "script/script_file.h"
#include "script/script_report.h"
#include "core/locks.h"

namespace nivar::script {
namespace {

constexpr int32_t kSleepSliceMs = 50;
constexpr uint32_t kStartWaitMs = 5000;
constexpr uint32_t kStopWaitMs = 10000;
constexpr uint32_t kExitWaitMs = 5000;

thread_local int t_threadNo = -1;

// Returns 1 while work may go on. After quit it returns 0 and adds one to quitNoticed on every
// call.
int NoticeQuit() {
  if (!State().quit.load()) return 1;
  State().quitNoticed.fetch_add(1);
  return 0;
}

void TraceRaw(int threadNo, const std::string& text) {
  if (State().trace.load()) AppendThreadLog(threadNo, text);
}

std::string Number2(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

// Ends thread `threadNo` after its running mark was cleared: waits for its exit.
void StopAndWait(int threadNo) {
  // Clearing the mark makes the thread's stopped() test true (threads 1 and up). A thread ending
  // itself cannot wait for its own exit, so it returns at once.
  ThreadSlot& slot = State().slots[threadNo];
  slot.running.Reset();
  if (threadNo == CurrentThreadNo()) return;
  if (slot.started.load()) slot.exited.Wait(kStopWaitMs);
}

}  // namespace

int SleepChecked(int32_t ms) {
  int32_t left = ms > 0 ? ms : 0;
  // The do-while always sleeps at least once, so 0 or a negative ms still yields once. For 120 ms
  // it sleeps 50, 50, then 20.
  do {
    const int32_t slice = left > kSleepSliceMs ? kSleepSliceMs : left;
    platform::SleepMs(static_cast<uint32_t>(slice));
    left -= slice;
    // Quit is checked after each slice, so a long sleep ends within about 50 ms of quit.
    if (State().quit.load()) break;
  } while (left > 0);
  return NoticeQuit();
}

int YieldChecked() {
  platform::SleepMs(0);
  return NoticeQuit();
}

int QuitChecked() {
  return NoticeQuit();
}

int CurrentThreadNo() {
  return t_threadNo;
}

bool CheckThreadNo(int32_t threadNo) {
  if (threadNo >= 0 && threadNo < kThreadCount) return true;
  ReportError("线程编号不合法 : " + std::to_string(threadNo));
  return false;
}

void ThreadMain(int threadNo) {
  t_threadNo = threadNo;
  ScriptEngineState& s = State();
  ThreadSlot& slot = s.slots[threadNo];
  slot.running.Set();
  Interp& it = InterpFor(threadNo);
  ResetInterp(it);
  TraceRaw(threadNo, "ThreadNo " + Number2(threadNo) + " START" + std::string(81, '-') + "\n");
  if (threadNo == 0) RunHooks(Hook::kThreadZeroStart);
  ThreadRecord& rec = *it.rec;
  // Thread 0 ignores its running mark; it ends only at the script's end or on quit.
  auto stopped = [&]() { return threadNo != 0 && !slot.running.IsSet(); };
  while (true) {
    // A run gate of 0 pauses the thread. It polls every millisecond until the gate reads 1, a stop
    // is requested, or quit is set.
    if (LoadFlag(rec.runGate) == 0) {
      platform::SleepMs(1);
      bool end = false;
      while (LoadFlag(rec.runGate) != 1) {
        if (stopped()) {
          end = true;
          break;
        }
        if (!SleepChecked(1)) break;
      }
      if (end) break;
    }
    if (stopped()) break;
    const Executed result = ExecuteStatement(it);
    if (result == Executed::kEnd) break;
    // A quiet statement skips the sleep or yield and goes straight to the next statement.
    if (result == Executed::kQuiet) {
      if (!QuitChecked()) break;
      continue;
    }
    int alive;
    // Every fifth counted statement sleeps 1 ms; the others only yield.
    if (++it.statementCounter >= 5) {
      it.statementCounter = 0;
      alive = SleepChecked(1);
    } else {
      alive = YieldChecked();
    }
    if (!alive || !QuitChecked() || stopped()) break;
  }
  // Thread 0 clears its own mark, since the stop paths never clear it.
  if (threadNo == 0) {
    RunHooks(Hook::kThreadZeroEnd);
    slot.running.Reset();
  }
  TraceRaw(threadNo, "ThreadNo " + Number2(threadNo) + " END" + std::string(83, '-') + "\n");
  t_threadNo = -1;
  slot.started.store(false);
  // Set last, so StopAndWait and WaitThreadsAtExit resume only after the slot's other state is
  // cleared.
  slot.exited.Set();
}

void LaunchThread(int threadNo) {
  ThreadSlot& slot = State().slots[threadNo];
  // Both marks are set before the thread exists, so the creator's wait cannot see an earlier run's
  // exit. After detach, the thread's end is observed only through `exited`.
  slot.exited.Reset();
  slot.started.store(true);
  std::thread(ThreadMain, threadNo).detach();
}

void ScriptCreateThread(int threadNo, std::string_view fileName) {
  // The interpreter lock is held through the whole creation, including the start wait.
  platform::LockGuard guard(Locks().interpreter);
  if (!CheckThreadNo(threadNo)) return;
  ScriptEngineState& s = State();
  ThreadSlot& slot = s.slots[threadNo];
  const std::string file(fileName);
  // A thread that outlived an earlier stop still owns the slot: it counts as running.
  if (slot.running.IsSet() || slot.started.load()) {
    ReportError("ScriptCreateThread指令:ExecutingFile " + Utf8(file) + "\n" +
                std::to_string(threadNo) + "号线程正在运行\n请先结束后再重新开始");
    return;
  }
  if (file.size() >= kFileNameSize) {
    ReportError("剧本文件名过长 : " + Utf8(file));
    return;
  }
  if (!LoadScript(file, ScriptFiles().bodies[threadNo], threadNo)) return;
  ThreadRecord& rec = s.game.threads[threadNo];
  std::memset(rec.fileName, 0, sizeof rec.fileName);
  // The length was checked to be below kFileNameSize, so the zeroed buffer keeps a terminating
  // NUL.
  std::memcpy(rec.fileName, file.data(), file.size());
  rec.callDepth = 0;
  rec.nestDepth = 0;
  // -1 marks every nesting level as empty.
  for (int32_t& n : rec.nestStack) n = -1;
  rec.pc = 0;
  rec.statementStart = 0;
  rec.inUse = 1;
  LaunchThread(threadNo);
  const uint32_t start = platform::TickMs();
  // A thread that already ended (it may have stopped itself) has started too.
  while (!slot.running.IsSet() && !slot.exited.IsSet()) {
    if (!SleepChecked(5)) break;
    if (platform::Elapsed(platform::TickMs(), start) >= kStartWaitMs) {
      ReportError("ThreadCreate()指令无法在规定时间内新建线程");
      break;
    }
  }
  SleepChecked(100);
}

void ScriptEndThread(int threadNo) {
  if (!CheckThreadNo(threadNo)) return;
  if (threadNo == 0) {
    ReportError("ScriptEndThread指令不能结束0号线程");
    return;
  }
  ScriptEngineState& s = State();
  if (s.slots[threadNo].running.IsSet()) {
    StopAndWait(threadNo);
    // Cleared once the thread has exited or the 10-second wait has run out.
    s.game.threads[threadNo].inUse = 0;
  }
  SleepChecked(100);
}

void StopOtherThreads() {
  ScriptEngineState& s = State();
  // Goes from 19 down to 1 and pauses 10 ms after every slot, running or not.
  for (int n = kThreadCount - 1; n >= 1; --n) {
    if (n != CurrentThreadNo() && s.slots[n].running.IsSet()) StopAndWait(n);
    platform::SleepMs(10);
  }
}

void RequestQuit() {
  State().quit.store(true);
}

void WaitThreadsAtExit() {
  ScriptEngineState& s = State();
  s.quit.store(true);
  for (int n = 0; n < kThreadCount; ++n) {
    ThreadSlot& slot = s.slots[n];
    // Thread 0 is left alone because it ignores the mark and ends through quit.
    if (n != 0) slot.running.Reset();
    if (!slot.started.load()) continue;
    platform::SleepMs(50);
    // Waits on the thread's own exit, not on its mark, so no thread outlives the shutdown.
    if (!slot.exited.Wait(kExitWaitMs)) {
      ReportError("Thread No " + std::to_string(n) +
                  " : 线程未在规定时间内结束。将强制继续结束处理");
    }
  }
  platform::SleepMs(50);
  // Runs only after every started thread has exited or its 5-second wait has run out.
  archive::CloseScriptPack(archive::Archive().scriptPack);
  RunHooks(Hook::kShutdown);
}

}  // namespace nivar::script
