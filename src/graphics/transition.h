// Scene transitions from the picture on screen (GraPlane 0) to the new scene, the older
// plane-to-plane screen effects, and the measurement of the transition times that pace them.
#pragma once

#include <cstdint>
#include <string_view>

namespace nivar::graphics {

// Runs transition `type` (0 .. 16) over `durationMs`. `pictureName` names the rule picture of
// types 2 and 15 and the stamp of type 16; `variant` picks a direction, phase or rule polarity;
// publish = 1 makes the staged layer tables live first. However it ends (finished, skipped, cut
// short by Ctrl or a click), the new scene is in GraPlane 0 and on screen. Returns 1.
int RunTransition(int type, std::string_view pictureName, int32_t durationMs, int variant,
                  int publish);

// Mode 0 shows GraPlane 1 with the message window; mode 1 cross-fades plane A from B to C
// without presenting; mode 2 rule-wipes plane A from C to B with rule plane D (flag 1: bright
// parts first), presenting GraPlane 0 each step. Plane numbers that name no plane are reported
// and nothing happens (0); otherwise 1.
int ScreenEffect(int mode, int planeA, int planeB, int planeC, int planeD, int32_t durationMs,
                 int flag);

// Measures all eleven transition times on this computer and keeps them in the player's settings.
void MeasureTransitionTimes();
// One of them, `which` 1 .. 11 in the set-up's order; 0 only prepares and answers 0.
int32_t MeasureTransitionTime(int which);

}  // namespace nivar::graphics
