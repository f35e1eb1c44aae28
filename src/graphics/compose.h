// Frame composition and presentation.
#pragma once

#include "graphics/plane.h"

namespace nivar::graphics {

// Draws the scene into plane `target`; publish = 1 makes the staged layer tables live first.
// 1 when it drew, 0 when it returned at once (quit requested or drawing suspended).
int ComposeFrame(int target, int publish);
// The same into a plane of the caller's own, such as a transition's work plane.
int ComposeFrameInto(Plane& target, int publish);

// Applies one effect list (10 records) to a plane; wave records advance on the clock.
void ApplyEffects(Plane& plane, struct LayerEffect* list);

// Shows the rectangle (x, y, w, h) of plane `plane` at (x, y) of the game screen.
void PresentFrame(int x, int y, int w, int h, int plane);

}  // namespace nivar::graphics
