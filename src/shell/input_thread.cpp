#include "shell/input_thread.h"

#include "core/input_state.h"
#include "platform/clock.h"
#include "platform/key_codes.h"
#include "platform/main_calls.h"
#include "platform/thread.h"
#include "script/frame_holds.h"
#include "shell/shell_state.h"

namespace nivar {
namespace {

constexpr int kArrowStep = 3;

void TakeKeyboardSnapshot(ShellState& s) {
  // Without the keyboard (focus lost) every key reads as up, so none stays held.
  bool focused = LoadShared(s.keyboardFocus) != 0;
  for (int i = 0; i < 256; ++i) {
    uint8_t v = focused ? LoadShared(s.liveKeys[i]) : uint8_t{0};
    StoreShared(Input().keyState[i], v);
  }
}

void MoveCursorByArrows(ShellState& s) {
  if (LoadShared(s.configWindowOpen) != 0 || LoadShared(s.keyboardCursorMode) != 1) return;
  struct Arrow {
    int key, dx, dy;
  };
  static constexpr Arrow kArrows[] = {{platform::keys::kLeft, -kArrowStep, 0},
                                      {platform::keys::kRight, kArrowStep, 0},
                                      {platform::keys::kUp, 0, -kArrowStep},
                                      {platform::keys::kDown, 0, kArrowStep}};
  for (const Arrow& a : kArrows) {
    if ((LoadShared(Input().keyState[a.key]) & 0x80) == 0) continue;
    // The cursor belongs to the window, which only the main thread may touch.
    platform::MainCalls().Call([&s, a] {
      int x = 0, y = 0;
      s.display->GetCursor(&x, &y);
      s.display->WarpCursor(x + a.dx, y + a.dy);
      return intptr_t{0};
    });
  }
}

platform::ThreadSlot& InputThreadSlot() {
  static platform::ThreadSlot slot;
  return slot;
}

}  // namespace

TickTiming TimingForMode(int32_t frameRateMode) {
  switch (frameRateMode) {
    case 1:
      return {24, 20};
    case 2:
      return {16, 10};
    default:
      return {32, 30};
  }
}

uint32_t InputThreadPass(uint32_t* last, const std::function<void()>& frame) {
  ShellState& s = Shell();
  TakeKeyboardSnapshot(s);
  MoveCursorByArrows(s);
  TickTiming timing = TimingForMode(LoadShared(s.frameRateMode));
  uint32_t now = platform::TickMs();
  // Wrap-safe: a tick comparing absolute times would stop for 49 days after the clock wraps.
  if (platform::Elapsed(now, *last) > timing.periodMs) {
    *last = now;
    if (!script::FrameTickHeld()) frame();
    StoreShared(s.movieTick, uint8_t{0});
  }
  return timing.sleepMs;
}

bool StartInputThread(std::function<void()> frame) {
  ShellState& s = Shell();
  StoreShared(s.runFlag, uint8_t{1});
  return InputThreadSlot().Start([&s, frame = std::move(frame)] {
    uint32_t last = platform::TickMs();
    do {
      platform::SleepMs(InputThreadPass(&last, frame));
    } while (LoadShared(s.runFlag) != 0);
    StoreShared(s.runFlag, uint8_t{1});  // the stop acknowledgement
  });
}

void StopInputThread() {
  ShellState& s = Shell();
  if (!InputThreadSlot().Running()) return;
  StoreShared(s.runFlag, uint8_t{0});
  while (LoadShared(s.runFlag) == 0) {
    // The thread may be waiting on a main-thread call (a cursor move) before it can stop.
    platform::MainCalls().Drain();
    platform::SleepMs(100);
  }
}

}  // namespace nivar
