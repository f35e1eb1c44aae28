// The rows of a clipped rectangle as runs for the row kernels: one run when the rows lie back to
// back in every plane involved (full rows of planes exactly as wide as the rectangle), else one
// run a row. Rows are bottom-up in memory, so a merged run starts at the rectangle's last row.
#pragma once

#include <initializer_list>

#include "graphics/plane.h"

namespace nivar::graphics {

struct RowRuns {
  int first;   // the row (counted from the rectangle's top) each run starts at: first + k
  int count;   // runs
  int pixels;  // pixels a run
};

inline RowRuns RowRunsOf(int width, int height, std::initializer_list<const Plane*> planes) {
  for (const Plane* p : planes)
    if (PlaneWidth(*p) != width) return RowRuns{0, height, width};
  return RowRuns{height - 1, 1, width * height};
}

}  // namespace nivar::graphics
