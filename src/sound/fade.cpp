/*
 * Fades move one channel's volume toward a target in steps. StartFade fills the channel's
 * FadeRecord under the sound semaphore. The fade thread's RunFadePass takes the same semaphore,
 * skips idle records and channels that are not playing, and calls StepFade once a record's
 * interval has passed. Each step works the volume out afresh from its step count instead of adding
 * to the last level.
 */
#include "sound/fade.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "sound/sound.h"
#include "sound/sound_state.h"

namespace nivar::sound {
namespace {

using namespace soundlib;

constexpr int kFadeSteps = 20;
constexpr uint32_t kFadeTickMs = 20;

void StepFade(int channel, FadeRecord& f, uint32_t now) {
  const SoundLibrary& lib = Sound().library;
  f.last = now;
  int v = std::clamp(f.step * f.count + f.from, 0, 100);
  // The kind, not the two volumes, says which way: a fade-in to 0 must not stop its channel.
  if (f.kind == kFadeRising) {
    if (v >= f.to) {
      f.kind = kNoFade;
      v = f.to;
    }
  } else if (v <= f.to) {
    f.kind = kNoFade;
    lib.Slot<ChannelFn>(kSlotFadeOutEnd)(channel);
    lib.Slot<ChannelFn>(kSlotStop)(channel);
    v = f.to;
  }
  // A level the library refuses ends the fade where it stands.
  if (lib.Slot<SetLevelFn>(kSlotSetLevel)(channel, VolumeToLevel(v)) == 0) f.kind = kNoFade;
  ++f.count;
}

}  // namespace

int32_t StartFade(int kind, int channel, int from, int to, int duration) {
  FadeRecord& f = Sound().fades[static_cast<size_t>(channel)];
  if (kind == kFadeCancel) {
    f.kind = kNoFade;
    return f.kind;
  }
  if (kind != kFadeRising && kind != kFadeFalling) return f.kind;
  int d = std::abs(to - from);
  // The step is at least 1 so short fades still move: 0 to 80 gives step 4, and StepFade reaches
  // 80 on its 21st call (count 20); 0 to 10 gives step 1.
  int step = d < kFadeSteps ? 1 : d / kFadeSteps;
  f.step = kind == kFadeRising ? step : -step;
  f.last = platform::TickMs();
  f.interval = duration / kFadeSteps;
  f.from = from;
  f.to = to;
  f.count = 0;
  f.kind = kind;
  return f.kind;
}

void RunFadePass() {
  SoundSystem& s = Sound();
  platform::SleepMs(1);
  SoundSemaphoreHold hold;
  if (s.quit.load() != 0 || !s.library.bound()) return;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    FadeRecord& f = s.fades[static_cast<size_t>(ch)];
    // A fade on a channel that is not playing stays pending: it is neither stepped nor cancelled.
    if (f.kind == kNoFade || s.library.Slot<ChannelFn>(kSlotIsPlaying)(ch) == 0) continue;
    uint32_t now = platform::TickMs();
    if (platform::Elapsed(now, f.last) > static_cast<uint32_t>(std::max(f.interval, 0))) {
      StepFade(ch, f, now);
    }
  }
  platform::SleepMs(1);
}

void FadeThreadMain() {
  // The lowest priority a thread may give itself.
  setpriority(PRIO_PROCESS, 0, 19);
  while (Sound().quit.load() == 0) {
    RunFadePass();
    platform::SleepMs(kFadeTickMs);
  }
}

}  // namespace nivar::sound
