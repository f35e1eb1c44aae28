// Volume fades: about twenty steps from one volume to another, taken by the fade thread.
#pragma once

#include <cstdint>

namespace nivar::sound {

// kind 1 rises, 2 falls, 3 cancels; returns the channel's new kind. Needs the sound semaphore.
int32_t StartFade(int kind, int channel, int from, int to, int duration);

// One pass of the fade thread over the nine channels: waits for the sound semaphore, steps each
// fade whose interval has passed, releases. The thread runs it every 20 ms.
void RunFadePass();

// The fade thread's body: passes until StopSound.
void FadeThreadMain();

}  // namespace nivar::sound
