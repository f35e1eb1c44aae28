// What the window does with its events on the main thread.
#pragma once

#include "platform/display.h"

namespace nivar {

void HandleWindowEvent(const platform::DisplayEvent& event);

// The user asked to close: confirm, then destroy the window. `confirmed` skips the question
// (automated runs answer it themselves).
void RequestClose(bool confirmed);

}  // namespace nivar
