// The script engine's process-wide state, reached through State().
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sync.h"
#include "script/script_state.h"

namespace nivar::script {

inline constexpr int kTimerCount = 10;

struct ThreadSlot {
  platform::Event running;           // the running mark
  platform::Event exited;            // set by the thread as its last action
  std::atomic<bool> started{false};  // an OS thread was created and has not exited
};

// Settings read at the script-system start.
struct ScriptSettings {
  int32_t maxLayer = 20;
  int32_t maxChildLayer = 5;
  int32_t maxCharLayer = 20;
  std::vector<int32_t> mesWaitCursor;
};

// Save points keep the whole game state, which the save subsystem gathers from every share, so
// it installs these. They run under the interpreter and variable locks; unset, no copy is kept.
struct SavePointHooks {
  void (*takeSavePoint)() = nullptr;
  void (*takeChoiceSave)() = nullptr;  // also marks the choice save point valid
  void (*forgetChoiceSave)() = nullptr;
};

struct ScriptEngineState {
  ScriptGameState game;
  SavePointHooks savePoints;
  ScriptGlobalState global;
  uint32_t timers[kTimerCount];
  ThreadSlot slots[kThreadCount];
  std::atomic<bool> quit{false};
  std::atomic<int> quitNoticed{0};  // waits that saw the quit flag
  std::atomic<bool> trace{false};
  std::atomic<bool> debugMode2{false};
  // The screens' frame-tick hold, beside the scripts' two in the game state: while set, the
  // periodic tick composes nothing. Written whole without a lock (LoadShared/StoreShared).
  uint8_t screenDrawHold = 0;
  // MouseEnableCursor's mode (1 shown, 0 hidden) and the value stored beside it; written whole.
  int32_t cursorMode = 0;
  int32_t cursorValue = 0;
  ScriptSettings settings;
  StoryEngineState story;
};

ScriptEngineState& State();

// Shared flags that other threads write without a lock.
inline uint8_t LoadFlag(uint8_t& flag) {
  return std::atomic_ref<uint8_t>(flag).load(std::memory_order_relaxed);
}
inline void StoreFlag(uint8_t& flag, uint8_t value) {
  std::atomic_ref<uint8_t>(flag).store(value, std::memory_order_relaxed);
}

}  // namespace nivar::script
