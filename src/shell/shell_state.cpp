#include "shell/shell_state.h"

namespace nivar {

ShellState& Shell() {
  static ShellState* state = new ShellState();  // threads that outlive shutdown may still read it
  return *state;
}

}  // namespace nivar
