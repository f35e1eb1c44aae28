// The lines of the layer and info lists and of their detail lists (UTF-8).
#pragma once

#include <string>
#include <vector>

#include "config/debug_engine_read.h"

namespace nivar::config {

// One line per layer of a known kind, then the background line.
std::vector<std::string> LayerLines(const LiveLayers& layers);
// Line `line` of LayerLines: the background's fields when it is the background line, else the
// layer's and its children's.
std::vector<std::string> LayerDetailLines(const LiveLayers& layers, int line);

// Headers, planes, WndPlanes, the text rectangle, music, movies, threads, call depths, option
// numbers and the interpreter values, with MaxPlane `planes` and MaxFlipPlane `flipPlanes`.
std::vector<std::string> InfoLines(int planes, int flipPlanes);
// The size and mask flag of the plane line `line` names; nothing for other lines.
std::vector<std::string> InfoDetailLines(int line, int planes, int flipPlanes);

}  // namespace nivar::config
