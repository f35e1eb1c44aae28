// The engine from start-up to shutdown.
#pragma once

#include "shell/options.h"

namespace nivar {

// The built-in title: the default window title and the name of the single-instance guard.
inline constexpr char kBuiltInTitle[] = "N.I.V.A.R System";

// Runs the game in the current folder; returns the process exit code (1 after a normal
// shutdown and when the game is not installed, 0 for every other failed start).
int RunEngine(const Options& options);

}  // namespace nivar
