#include "shell/shutdown.h"

#include "graphics/graphics_state.h"
#include "movie/movie.h"
#include "platform/clock.h"
#include "platform/main_calls.h"
#include "save/save_files.h"
#include "script/threads.h"
#include "shell/input_thread.h"
#include "shell/shell_state.h"
#include "sound/sound.h"

namespace nivar {

int RunShutdown() {
  ShellState& s = Shell();
  // Script threads learn of the quit first, so none starts new sound or movies while those stop.
  script::RequestQuit();
  // Calls that threads still send to the window get 0 at once, so nobody waits on the main
  // thread while it waits on them (the window's destruction closed this already).
  platform::MainCalls().Close();
  StopInputThread();
  // The players write into planes that are released further down.
  movie::MovieCloseAll();
  StoreShared(s.activeFlag, int32_t{0});
  sound::StopSound();
  script::WaitThreadsAtExit();
  // Nothing may draw into the planes once they are gone.
  graphics::Graphics().drawingSuspended.store(1);
  graphics::ReleasePlanes();
  save::WriteGlobalSave();
  platform::SleepMs(1000);
  // The locks are never destroyed: threads that were not joined may still hold them.
  return 1;
}

}  // namespace nivar
