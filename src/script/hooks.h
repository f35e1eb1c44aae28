// Places where subsystems that build on the script engine add their own work: each later
// subsystem resets its per-game state in the game reset, thread 0 sets up and tears down the
// movie player, and the shutdown closes what the script system opened.
#pragma once

namespace nivar::script {

enum class Hook : int {
  kScriptStart,      // start of StartScriptSystem: read the settings the subsystem keeps
  kGameStart,        // StartScriptSystem, after the reset: per-game start values
  kGameReset,        // inside ResetGame, after the other threads were stopped
  kThreadZeroStart,  // first thing on thread 0
  kThreadZeroEnd,    // last thing on thread 0
  kShutdown,         // end of WaitThreadsAtExit
  kCount,
};

using HookFn = void (*)();

// Adds `fn` (once; adding it again does nothing). Hooks run in the order they were added.
void AddHook(Hook hook, HookFn fn);
void RunHooks(Hook hook);

}  // namespace nivar::script
