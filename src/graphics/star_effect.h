// The star effect: sparkles that follow the pointer. A thread of its own spawns, drifts and ages
// the particles; while the effect is on, the composer stamps them onto every frame it draws.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/plane.h"
#include "graphics/star_particles.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace nivar::graphics {

struct StarEffectState {
  uint8_t on = 0;   // the stars are drawn while 1; read whole without a lock
  StarTable table;  // under the star-effect lock
  // The thread goes on while its event stays signalled; start and stop run under the frame
  // semaphore, which the thread never takes.
  std::shared_ptr<platform::Event> running;
  platform::ThreadSlot thread;
};

// Script instruction 37. on != 0 stores the parameters (count clamped to the table), clears the
// records in use and switches the drawing on with the thread running: a thread still alive after
// a game reset carries on with the new parameters. on = 0 switches the drawing off and stops the
// thread.
void SwitchStarEffect(int on, const StarParams& params);

// Clears the records in use and starts the thread unless it runs. 0 after "CreateEvent Error"
// when no thread could start.
int StartStarEffect();
// Ends the thread, waiting up to 10 s; nothing when none runs.
void StopStarEffect();

// The composer's step: the live stars into `target` while the effect is on.
void DrawStars(Plane& target);

// The script system's start: off, with every parameter 0.
void ClearStarEffect();
// The game reset: the stars are no longer drawn, but the thread goes on until it is stopped.
void HideStars();

}  // namespace nivar::graphics
