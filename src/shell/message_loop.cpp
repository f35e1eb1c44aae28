/*
 * Runs the main thread until a quit is posted. Each pass waits for a window event, runs the calls
 * other threads queued for the main thread, replays scripted events that are due, handles the real
 * event, presents, and mirrors whether the configuration window is open. Scripted times count from
 * the loop's start. When the loop ends, the shutdown runs and its code is returned.
 */
#include "shell/message_loop.h"

#include <algorithm>

#include "config/config_window.h"
#include "core/input_state.h"
#include "core/shared_value.h"
#include "platform/clock.h"
#include "platform/main_calls.h"
#include "shell/shell_state.h"
#include "shell/shutdown.h"
#include "shell/window_events.h"

namespace nivar {
namespace {

constexpr uint32_t kIdleWaitMs = 20;
constexpr uint32_t kFloodSleepMs = 10;

// Scripted pointer events move the cursor first, as a real pointer would have.
void DispatchScripted(const platform::DisplayEvent& event) {
  using Kind = platform::DisplayEvent::Kind;
  if (event.kind == Kind::kMouseMove || event.kind == Kind::kMouseDown ||
      event.kind == Kind::kMouseUp) {
    Shell().display->WarpCursor(event.x, event.y);
  }
  HandleWindowEvent(event);
}

platform::PendingPresses PressesNotTaken() {
  return {PeekClick(nullptr) != 0, LoadShared(Input().rightPressFlag) != 0};
}

}  // namespace

int RunMessageLoop(const LoopOptions& options) {
  ShellState& s = Shell();
  const uint32_t start = platform::TickMs();
  uint32_t dispatched = 0;
  while (LoadShared(s.quitPosted) == 0) {
    uint32_t elapsed = platform::Elapsed(platform::TickMs(), start);
    uint32_t wait = kIdleWaitMs;
    // The wait is shortened so it ends no later than the next scripted event is due.
    if (options.input) wait = std::min(wait, options.input->MsUntilNext(elapsed));
    platform::DisplayEvent event;
    bool got = s.display->WaitEvent(&event, wait);
    // Cursor moves from the input thread wait here until the main thread runs them.
    platform::MainCalls().Drain();

    elapsed = platform::Elapsed(platform::TickMs(), start);
    platform::DisplayEvent scripted;
    // Every scripted event due by now is replayed in one pass, stopping as soon as a quit is
    // posted.
    while (options.input && LoadShared(s.quitPosted) == 0 &&
           options.input->Next(elapsed, PlayerWaits(), PressesNotTaken(), &scripted)) {
      DispatchScripted(scripted);
    }
    if (options.quitAfterMs >= 0 && elapsed >= options.quitAfterMs) RequestClose(true);

    if (got && event.kind != platform::DisplayEvent::Kind::kWake) {
      HandleWindowEvent(event);
      // Pointer motion comes far more often than Windows merges it; it must not slow the loop.
      if (event.kind != platform::DisplayEvent::Kind::kMouseMove && ++dispatched % 4 == 0) {
        platform::SleepMs(kFloodSleepMs);
      }
    } else if (!got) {
      // An idle wait resets the count, so the pause applies only within a burst of events.
      dispatched = 0;
    }
    if (LoadShared(s.activeFlag) == 1) s.display->ShowFrame(false);
    s.display->DrawToolWindows();
    // Other threads read this copy, since the configuration window itself is queried on the main
    // thread.
    StoreShared(s.configWindowOpen, uint8_t{config::ConfigWindowOpen()});
  }
  return RunShutdown();
}

}  // namespace nivar
