#pragma once

namespace nivar {

// Stops everything start-up started, in order, and returns the normal exit code (1).
int RunShutdown();

}  // namespace nivar
