// The configuration and debugging windows joined to the main window: its messages and keys that
// open them, the screen codes and instructions that wait for them, scripted commands.
#pragma once

namespace nivar {

// After the main window exists; headless runs drive the windows' models without drawing them.
void ConnectToolWindows(bool headless);

}  // namespace nivar
