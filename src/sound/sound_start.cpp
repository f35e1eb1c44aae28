/*
 * Starts and stops the sound subsystem. StartSoundWith opens the sound pack and binds the output
 * library under exclusive libraryUse. It then clears the fade records and channel names,
 * optionally starts the fade thread, and only then sets started; a call made while started is set
 * returns true at once. StopSound raises quit and clears started before waiting for the fade
 * thread, then takes the sound semaphore to drop the buffers and, under exclusive libraryUse,
 * tears the library down.
 */
#include <mutex>
#include <shared_mutex>

#include "archive/archive_state.h"
#include "platform/clock.h"
#include "core/report.h"
#include "sound/fade.h"
#include "sound/sound.h"
#include "sound/sound_state.h"

namespace nivar::sound {
namespace {

// The fade thread normally ends within one pass; past this it is left running and the library
// stays loaded, so a late pass still finds code to call.
constexpr uint32_t kFadeThreadExitMs = 5000;

void ReserveBuffers(SoundSystem& s) {
  s.waveBuffer.reserve(kSteadyBufferSize);
  s.oggBuffer.reserve(kSteadyBufferSize);
}

}  // namespace

bool StartSoundWith(const SoundStartOptions& options) {
  SoundSystem& s = Sound();
  if (s.started.load() != 0) return true;
  ReserveBuffers(s);
  archive::PackArchive& pack = archive::Archive().soundPack;
  archive::OpenPack(pack, options.soundFolder + options.waveClassName + ".idx",
                    options.soundFolder + options.waveClassName + ".pak");
  // A negative dataFile after OpenPack means the pack did not open, so start fails before any
  // library is bound.
  if (pack.dataFile < 0) {
    ReportError("无法读取Wave封包文件");
    return false;
  }
  {
    std::unique_lock use(s.libraryUse);
    if (!BindSoundLibrary(options.libraryPath, options.window, s.operationMode.load(),
                          &s.library)) {
      return false;
    }
  }
  s.fades = {};
  for (std::string& name : s.channelNames) name.clear();
  s.quit.store(0);
  // A failed fade-thread start releases the library bound just above, so the failed start does not
  // leave it bound.
  if (options.fadeThread && !s.fadeThread.Start(FadeThreadMain)) {
    std::unique_lock use(s.libraryUse);
    ReleaseSoundLibrary(&s.library);
    return false;
  }
  SoundCommand("loop", kPlayLooped, 8, 0, 0, 0);
  s.started.store(1);
  return true;
}

bool StartSound(const std::string& soundFolder, const std::string& waveClassName) {
  SoundStartOptions options;
  options.soundFolder = soundFolder;
  options.waveClassName = waveClassName;
  options.libraryPath = SoundLibraryPath();
  return StartSoundWith(options);
}

void StopSound() {
  SoundSystem& s = Sound();
  s.quit.store(1);
  s.started.store(0);
  // quit and started are cleared before the wait so that PauseChecked reports stopping; WaitExit
  // gives the thread up to kFadeThreadExitMs.
  bool threadEnded = s.fadeThread.WaitExit(kFadeThreadExitMs);
  platform::SleepMs(1);
  SoundSemaphoreHold hold;
  s.waveBuffer = {};
  s.oggBuffer = {};
  std::unique_lock use(s.libraryUse);
  // Only an ended thread allows unloading; otherwise just the library's close slot is called,
  // which silences output while the library stays bound.
  if (threadEnded) {
    ReleaseSoundLibrary(&s.library);
  } else if (s.library.bound()) {
    s.library.Slot<soundlib::CloseFn>(soundlib::kSlotClose)();
  }
  platform::SleepMs(1);
}

}  // namespace nivar::sound
