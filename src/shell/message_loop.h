// The main thread's loop: window events, scripted input, main-thread calls and presentation.
#pragma once

#include <cstdint>

#include "platform/input_script.h"

namespace nivar {

struct LoopOptions {
  platform::InputScript* input = nullptr;  // scripted events, or none
  int64_t quitAfterMs = -1;                // close (confirmed) after this long; -1: never
};

// Runs until the window is destroyed, then the shutdown; returns the exit code.
int RunMessageLoop(const LoopOptions& options);

}  // namespace nivar
