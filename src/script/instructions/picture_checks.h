// Checks shared by the picture, plane and layer instructions: every number a script passes is
// tested before it indexes a table, and a bad one is reported with the instruction's name.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graphics_state.h"
#include "core/report.h"

namespace nivar::script::picture {

inline bool CheckPlane(const char* instruction, int64_t n) {
  if (graphics::ValidPlaneNumber(n)) return true;
  ReportError(std::string(instruction) + "指令 : 平面编号不合法 : " + std::to_string(n));
  return false;
}

inline bool CheckLayer(const char* instruction, int64_t n) {
  if (n >= 0 && n < graphics::Graphics().config.maxLayer) return true;
  ReportError(std::string(instruction) + "指令 : 图层编号不合法 : " + std::to_string(n));
  return false;
}

inline bool CheckChild(const char* instruction, int64_t n) {
  if (n >= 0 && n < graphics::Graphics().config.maxChildLayer) return true;
  ReportError(std::string(instruction) + "指令 : 子图层编号不合法 : " + std::to_string(n));
  return false;
}

}  // namespace nivar::script::picture
