#include "sound/sound_state.h"

#include "platform/clock.h"
#include "core/locks.h"

namespace nivar::sound {

SoundSystem& Sound() {
  // Never freed: a straggling caller at exit still finds the flags that turn it away.
  static SoundSystem* state = new SoundSystem();
  return *state;
}

SoundSemaphoreHold::SoundSemaphoreHold() {
  while (!Locks().sound.Acquire(1000)) {
  }
}

SoundSemaphoreHold::~SoundSemaphoreHold() {
  Locks().sound.Release();
}

bool PauseChecked(uint32_t ms) {
  platform::SleepMs(ms);
  return Sound().quit.load() == 0;
}

}  // namespace nivar::sound
