// The source of a two-plane operation, copied aside when it shares memory with the destination
// so that overlapping rectangles read what was there before the operation.
#pragma once

#include <vector>

#include "graphics/clip.h"
#include "graphics/plane.h"

namespace nivar::graphics {

class SourceView {
 public:
  // Adjusts the source starts in `b` when it makes a copy. `perPixel` operations may read the
  // very bytes they write, so a source at the destination's own position needs no copy.
  SourceView(const Plane& dst, const Plane& src, Blit& b, bool perPixel = false);
  const Plane& plane() const { return *plane_; }

 private:
  const Plane* plane_;
  Plane copy_;
  std::vector<uint8_t> color_, mask_;
};

}  // namespace nivar::graphics
