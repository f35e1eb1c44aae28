// The story's surroundings for one test: a game folder with loose scripts and a sound pack of
// voices, the recording sound library, small planes with a message and a name window, the fake
// glyph source, a manual clock whose sleeps deliver scripted input, and recorded reports.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "platform/clock.h"
#include "platform/dynamic_library.h"
#include "script/interpreter.h"
#include "script_env.h"
#include "sound/recording_library.h"
#include "text/fake_glyphs.h"

namespace nivar::testing {

// Delivers scripted input in order as the script's sleeps move a manual clock. A step waits for
// its condition, then runs. Game time past a limit sets the quit flag, so no wait runs forever.
class InputTimeline final : public platform::Clock {
 public:
  uint32_t TickMs() override { return clock_.TickMs(); }
  void SleepMs(uint32_t ms) override;
  platform::LocalTime Now() override { return clock_.Now(); }

  // `action` runs once the click wait has shown its cursor for `afterMs`.
  void WhenWaiting(std::function<void()> action, uint32_t afterMs = 20);
  // `action` runs `afterMs` after the previous step ran (or from now).
  void After(uint32_t afterMs, std::function<void()> action);
  bool Done() const { return steps_.empty(); }

 private:
  struct Step {
    bool whenWaiting;
    uint32_t afterMs;
  };
  void RunDue();

  platform::ManualClock clock_{1000};
  std::deque<std::pair<Step, std::function<void()>>> steps_;
  uint32_t since_ = 1000;  // when the front step's wait began
  bool waitSeen_ = false;
  std::atomic<bool> running_{false};
};

inline constexpr GamePoint kInNameWindow{20, 460};
inline constexpr GamePoint kOnTheGame{100, 100};

class StoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `lines` as the script "sc_01.dat" on thread 0 until it ends or idles.
  script::Interp& Run(std::initializer_list<std::string_view> lines);
  // Voice channel events in order: "play" (a load and start), "stop".
  std::vector<std::string> VoiceEvents();
  std::vector<std::string> Reports() { return env_->Reports(); }
  // A left click at `at` (the cursor moves there first), as the window reports it.
  static void Click(GamePoint at = kOnTheGame);
  static void HoldControl(bool down);

  std::unique_ptr<ScriptEnv> env_;
  InputTimeline timeline_;
  text::testing::ScopedFakeGlyphs glyphs_;
  RecordingControl* control_ = nullptr;

 private:
  platform::DynamicLibrary recording_;
};

}  // namespace nivar::testing
