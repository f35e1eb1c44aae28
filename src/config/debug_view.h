// The debugging window drawn with Dear ImGui over its model.
#pragma once

#include <string>
#include <vector>

#include "config/debug_model.h"

namespace nivar::config {

// One frame of the window inside the current ImGui window; false once the window was closed.
bool DrawDebugView(DebugModel& model);

// Every fixed caption the view draws (UTF-8), for building the font atlas.
std::vector<std::string> DebugViewTexts();

}  // namespace nivar::config
