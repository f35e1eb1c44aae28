// The frame-tick holds: while any is set, the periodic tick composes nothing. Two are the
// script's system variables :AutoIntLayer and :IntLayerStop (kept with the game state); the third
// is the screens' drawing hold.
#pragma once

namespace nivar::script {

bool FrameTickHeld();

}  // namespace nivar::script
