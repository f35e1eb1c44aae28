#include "script/engine_state.h"

namespace nivar::script {

ScriptEngineState& State() {
  // Zeroed static storage, never destroyed: threads that outlive a shutdown may still read it.
  static ScriptEngineState* state = new ScriptEngineState();
  return *state;
}

}  // namespace nivar::script
