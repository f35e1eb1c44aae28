#include "shell/input_thread.h"

#include <gtest/gtest.h>

#include "core/input_state.h"
#include "platform/clock.h"
#include "platform/key_codes.h"
#include "script/engine_state.h"
#include "shell/shell_state.h"

namespace nivar {
namespace {

class InputThreadPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClock(&clock_);
    Shell() = ShellState{};
  }
  void TearDown() override { platform::SetClock(nullptr); }

  // Runs passes for `ms` of clock time, sleeping as the thread would; counts frames.
  int FramesOver(uint32_t ms) {
    int frames = 0;
    uint32_t end = clock_.TickMs() + ms;
    while (static_cast<int32_t>(end - clock_.TickMs()) > 0) {
      clock_.Advance(InputThreadPass(&last_, [&] { ++frames; }));
    }
    return frames;
  }

  platform::ManualClock clock_{1000};
  uint32_t last_ = 1000;
};

TEST_F(InputThreadPassTest, PeriodsFollowTheFrameRateMode) {
  struct Case {
    int32_t mode;
    uint32_t period, sleep;
  } cases[] = {{0, 32, 30}, {1, 24, 20}, {2, 16, 10}, {7, 32, 30}, {-1, 32, 30}};
  for (const Case& c : cases) {
    TickTiming t = TimingForMode(c.mode);
    EXPECT_EQ(t.periodMs, c.period) << c.mode;
    EXPECT_EQ(t.sleepMs, c.sleep) << c.mode;
  }
  // With sleeps of 30 ms a tick needs more than 32 ms: one every second pass, at 60, 120, ...
  // 540 ms.
  EXPECT_EQ(FramesOver(600), 9);
}

TEST_F(InputThreadPassTest, TicksGoOnAcrossTheClockWrap) {
  clock_.Set(0xFFFFFF00u);
  last_ = clock_.TickMs();
  Shell().frameRateMode = 2;
  int frames = FramesOver(2000);
  // 16 ms period, 10 ms sleeps: a tick every 20 ms, before and after the wrap.
  EXPECT_GE(frames, 95);
  EXPECT_LE(frames, 100);
}

TEST_F(InputThreadPassTest, HoldsStopCompositionButStillClearTheMovieTick) {
  for (int hold = 0; hold < 3; ++hold) {
    Shell() = ShellState{};
    script::GameSwitches& switches = script::State().game.switches;
    switches.autoIntLayer = hold == 0;
    switches.intLayerStop = hold == 1;
    script::State().screenDrawHold = hold == 2;
    Shell().movieTick = 1;
    EXPECT_EQ(FramesOver(200), 0) << hold;
    EXPECT_EQ(Shell().movieTick, 0) << hold;
  }
}

TEST_F(InputThreadPassTest, SnapshotIsEmptyWithoutKeyboardFocus) {
  ShellState& s = Shell();
  s.liveKeys[platform::keys::kLeftControl] = 0x80;
  s.keyboardFocus = 1;
  InputThreadPass(&last_, [] {});
  EXPECT_EQ(Input().keyState[platform::keys::kLeftControl], 0x80);
  s.keyboardFocus = 0;  // a key held when focus went must not stay down
  InputThreadPass(&last_, [] {});
  EXPECT_EQ(Input().keyState[platform::keys::kLeftControl], 0);
}

}  // namespace
}  // namespace nivar
