// Clearing the script engine's own per-game tables from a script.
#include <cstring>

#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/interpreter.h"
#include "script/registers.h"
#include "core/locks.h"

namespace nivar::script {
namespace {

Step LocalRegistersClear(Interp&, const Args&) {
  // Waits at most kFrameWaitMs for the frame lock, but clears the registers whether or not the
  // lock was acquired; it is released only when it was actually held.
  const bool held = Locks().frame.Acquire(kFrameWaitMs);
  ClearLocalRegisters();
  if (held) Locks().frame.Release();
  return Step::kNext;
}

Step HistoryPositionClear(Interp&, const Args&) {
  platform::LockGuard guard(Locks().interpreter);
  // The whole history record is zeroed while the interpreter lock is held.
  std::memset(&State().game.history, 0, sizeof State().game.history);
  return Step::kNext;
}

const InstructionRegistrar kGameState{{
    {138, "LocalRegistersClear", "", &LocalRegistersClear},
    {149, "HistoryPositionClear", "", &HistoryPositionClear},
}};

}  // namespace
}  // namespace nivar::script
