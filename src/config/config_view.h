// The configuration window drawn with Dear ImGui: one frame of the whole window over the model.
#pragma once

#include <string>
#include <vector>

#include "config/config_model.h"

namespace nivar::config {

// One frame inside the current ImGui window; false once the window should close.
bool DrawConfigView(ConfigModel& model);
// The performance set-up's dialogs alone (the script instruction opens them without the window);
// false once the set-up has closed.
bool DrawPerformanceView(PerformanceSetup& setup);
// Every caption the view shows (UTF-8), for the font atlas's glyphs.
std::vector<std::string> ConfigViewTexts();

}  // namespace nivar::config
