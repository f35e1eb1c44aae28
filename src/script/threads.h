// Script threads: twenty slots, each an OS thread running the interpreter on its own body buffer.
#pragma once

#include <cstdint>
#include <string_view>

namespace nivar::script {

// Every long wait in a script thread or a screen goes through these; 0 means the quit flag is
// set and the caller ends its work. Sleeps are cut into short slices so quit is seen promptly.
int SleepChecked(int32_t ms);
int YieldChecked();
int QuitChecked();

// The thread procedure (runs on the new OS thread).
void ThreadMain(int threadNo);

// Starts the OS thread of slot `threadNo` without waiting (restore, script-system start).
void LaunchThread(int threadNo);

void ScriptCreateThread(int threadNo, std::string_view fileName);
void ScriptEndThread(int threadNo);
// Stops threads 19..1 (never thread 0, never the caller).
void StopOtherThreads();
// Shutdown, first step: sets the quit flag so every wait ends its work.
void RequestQuit();
// Shutdown: sets the quit flag and waits for every thread to end.
void WaitThreadsAtExit();

// The executing script thread's number; -1 on a thread that is not a script thread.
int CurrentThreadNo();

// False after reporting "线程编号不合法" when `threadNo` is not 0..19.
bool CheckThreadNo(int32_t threadNo);

}  // namespace nivar::script
