#include "shell/shutdown.h"

#include "platform/clock.h"
#include "platform/main_calls.h"
#include "shell/input_thread.h"
#include "shell/shell_state.h"

namespace nivar {

int RunShutdown() {
  ShellState& s = Shell();
  // Script threads learn of the quit first, so none starts new work while the subsystems stop;
  // the script system raises its quit flag here once it exists.
  // The window is gone: calls that threads still send to it get 0 at once, as a destroyed
  // window answers, so nobody waits on the main thread while it waits on them.
  platform::MainCalls().Close();
  StopInputThread();
  // The movie slots stop here once the movie subsystem exists.
  StoreShared(s.activeFlag, int32_t{0});
  // Sound stops here once the sound subsystem exists.
  // The script threads end and the script pack closes here once the script system exists.
  // The planes are released here once the graphics subsystem exists.
  // The global save is written here once the save subsystem exists.
  platform::SleepMs(1000);
  s.display->Close();
  // The locks are never destroyed: threads that were not joined may still hold them.
  return 1;
}

}  // namespace nivar
