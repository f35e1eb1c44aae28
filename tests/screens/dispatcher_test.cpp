// The dispatcher: the screen code table, what a visit stops and restarts around the screens, quick
// save and load, and back to the previous choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "save/global_block.h"
#include "save/save_files.h"
#include "screens_fixture.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "sound/sound.h"

namespace nivar::testing {
namespace {

using screens::RunSystemScreen;

// Each case gives a code for RunSystemScreen, fake screens by code with the results they return on
// successive visits, the expected order of visits, and the visit's result.
struct CodeCase {
  const char* name;
  int32_t code;
  std::map<int32_t, std::vector<int32_t>> screens;  // fake screens and their results in turn
  std::vector<int32_t> visits;
  int32_t result;
};
// Lets gtest print a case by its name.
void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << c.name;
}

class DispatcherTable : public ScreensTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(DispatcherTable, VisitsTheScreensTheCodesName) {
  const CodeCase& c = GetParam();
  // The fakes record each visit's screen code in visits_, in order.
  RegisterFakes(c.screens);
  EXPECT_EQ(RunSystemScreen(c.code, 0, 1, 0), c.result);
  EXPECT_EQ(visits_, c.visits);
}

// Apart from the cover editor, 14, which resumes on other results, a fake returning another
// screen's code sends the visit there; 0 ends with 1, 254 gives 128 and 255 gives 0. Trace for the
// first config case: 3 returns 5; config returns 1, so 3 is shown again; 3 returns 0. The visits
// are 3, 5, 3 and the result is 1.
INSTANTIATE_TEST_SUITE_P(
    Codes, DispatcherTable,
    ::testing::Values(
        CodeCase{"resume", 0, {}, {}, 1}, CodeCase{"leave", 1, {}, {}, 0},
        CodeCase{"above_254_leaves", 300, {}, {}, 0}, CodeCase{"fifteen_resumes", 15, {}, {}, 1},
        CodeCase{
            "config_from_the_save_screen_returns_to_it", 3, {{3, {5, 0}}, {5, {1}}}, {3, 5, 3}, 1},
        CodeCase{"config_from_the_bar_returns_to_the_game", 5, {{5, {1}}}, {5}, 1},
        CodeCase{"unregistered_config_closes_at_once", 5, {}, {}, 1},
        CodeCase{
            "history_from_the_save_screen_returns_to_it", 3, {{3, {7, 0}}, {7, {1}}}, {3, 7, 3}, 1},
        CodeCase{"two_opens_the_option_movies", 2, {{11, {1}}}, {11}, 1},
        CodeCase{
            "two_from_the_load_screen_returns_to_it", 4, {{4, {2, 0}}, {11, {1}}}, {4, 11, 4}, 1},
        CodeCase{"save_screen_to_load_screen", 3, {{3, {4}}, {4, {0}}}, {3, 4}, 1},
        CodeCase{"back_to_the_origin", 3, {{3, {12, 0}}}, {3, 3}, 1},
        CodeCase{"back_as_origin_resumes", 12, {}, {}, 1},
        CodeCase{"loaded_game_replaces_the_state", 4, {{4, {254}}}, {4}, 128},
        CodeCase{"quit_from_the_save_screen_leaves", 3, {{3, {255}}}, {3}, 0},
        CodeCase{"history_closed_with_0_but_no_quit_resumes", 7, {{7, {0}}}, {7}, 1},
        CodeCase{"cover_editor_resumes_whatever_else_it_returns", 14, {{14, {3}}}, {14}, 1},
        CodeCase{"cover_editor_back_at_the_title_replaces_the_state", 14, {{14, {254}}}, {14}, 128},
        CodeCase{"dictionary_resumes", 16, {{16, {1}}}, {16}, 1},
        CodeCase{"quick_load_without_a_quick_save_resumes", 9, {}, {}, 1},
        CodeCase{"previous_choice_without_a_snapshot_resumes", 13, {}, {}, 1}),
    [](const ::testing::TestParamInfo<CodeCase>& p) { return std::string(p.param.name); });

class DispatcherTest : public ScreensTest {};

TEST_F(DispatcherTest, RightClickScreenIsTheSaveOrLoadScreenUsedLast) {
  RegisterFakes({{3, {0}}, {4, {0}}});
  RunSystemScreen(4, 0, 1, 0);
  // The last save or load screen visited becomes the right-click screen.
  EXPECT_EQ(save::Global().rightClickScreen, 4);
  RunSystemScreen(3, 0, 1, 0);
  EXPECT_EQ(save::Global().rightClickScreen, 3);
}

TEST_F(DispatcherTest, OtherThreadsWaitAtTheirGatesDuringTheVisit) {
  script::ScriptGameState& game = script::State().game;
  // Thread 4's gate is closed before the visit, to show that the visit puts gates back as they
  // were rather than opening them all.
  script::StoreFlag(game.threads[4].runGate, 0);
  std::array<uint8_t, script::kThreadCount> during{};
  int32_t autoIntLayer = -1;
  screens::RegisterScreen(3, [&](const screens::ScreenContext&) {
    // Inside the screen, every thread but 0 is held at its gate and :AutoIntLayer reads 1.
    for (int n = 0; n < script::kThreadCount; ++n) during[n] = game.threads[n].runGate;
    autoIntLayer = script::IntRead(":AutoIntLayer");
    return 0;
  });
  EXPECT_EQ(RunSystemScreen(3, 0, 1, 0), 1);
  for (int n = 1; n < script::kThreadCount; ++n) EXPECT_EQ(during[n], 0) << n;
  EXPECT_EQ(during[0], 1);
  EXPECT_EQ(autoIntLayer, 1);
  // Afterwards each gate is back as it was, with thread 4's still closed, and :AutoIntLayer is 0
  // again.
  for (int n = 0; n < script::kThreadCount; ++n)
    EXPECT_EQ(game.threads[n].runGate, n == 4 ? 0 : 1) << n;
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0);
}

TEST_F(DispatcherTest, NestedVisitLeavesAutoIntLayerAloneUnlessTheStateWasReplaced) {
  for (const int32_t result : {0, 254}) {
    script::InsertRegister(":AutoIntLayer", 1);
    int32_t during = -1;
    screens::RegisterScreen(4, [&](const screens::ScreenContext&) {
      during = script::IntRead(":AutoIntLayer");
      script::InsertRegister(":AutoIntLayer", 0);
      return result;
    });
    // As a nested visit it sets no value of its own. The screen sees the 1 stored before, and the
    // 0 the screen writes remains afterwards, both for result 0 and when 254 replaced the state.
    RunSystemScreen(4, 0, 1, 1);
    EXPECT_EQ(during, 1);
    EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0) << result;
  }
}

// The quit flag ends a screen's loop with 255; the visit then leaves with 0 and restarts nothing.
TEST_F(DispatcherTest, QuitFlagEndsTheScreenAndTheVisitLeaves) {
  timeline_.After(50, [] { script::State().quit.store(true); });
  int32_t passes = 0;
  screens::RegisterScreen(3, [&](const screens::ScreenContext&) {
    while (!screens::ScreenWait()) ++passes;
    return screens::kQuit;
  });
  EXPECT_EQ(RunSystemScreen(3, 1, 1, 0), 0);
  EXPECT_GT(passes, 0);
  // Leaving restarts nothing, so the gates closed for the visit stay closed.
  for (int n = 1; n < script::kThreadCount; ++n)
    EXPECT_EQ(script::State().game.threads[n].runGate, 0) << n;
  EXPECT_EQ(script::IntRead(":AutoIntLayer"), 0);
}

TEST_F(DispatcherTest, LoopingEffectsStopForTheVisitAndPlayAgainOnResume) {
  const int volume = 100;
  // Sets up a looping effect on 3 and a one-shot effect on 4.
  sound::SoundCommand("loop", sound::kPlayLooped, 3, 0, 0, volume);
  sound::SoundCommand("v1", sound::kPlayOnce, 4, 0, 0, volume);
  // The result is dropped, so the list read after the visit holds what the visit sent.
  SoundCalls();
  RunSystemScreen(0, 0, 0, 0);
  const std::vector<std::string> resumed = SoundCalls();
  const auto stop3 = std::find(resumed.begin(), resumed.end(), "stop 3");
  const auto play3 = std::find(resumed.begin(), resumed.end(), "loop 3 1 0 0");
  EXPECT_NE(stop3, resumed.end());
  EXPECT_NE(play3, resumed.end());
  // Resuming stops the loop for the visit and starts it again afterwards; the one-shot effect on 4
  // is never stopped, and 6 is stopped once.
  EXPECT_LT(stop3, play3);
  EXPECT_EQ(std::count(resumed.begin(), resumed.end(), "stop 4"), 0);
  EXPECT_EQ(std::count(resumed.begin(), resumed.end(), "stop 6"), 1);

  sound::SoundCommand("loop", sound::kPlayLooped, 3, 0, 0, volume);
  SoundCalls();
  // Leaving with code 1 stops the loop and does not start it again.
  RunSystemScreen(1, 0, 0, 0);
  const std::vector<std::string> left = SoundCalls();
  EXPECT_EQ(std::count(left.begin(), left.end(), "stop 3"), 1);
  EXPECT_EQ(std::count(left.begin(), left.end(), "loop 3 1 0 0"), 0);
}

TEST_F(DispatcherTest, HistoryKeepsTheVoice) {
  RegisterFakes({{7, {1}}});
  RunSystemScreen(7, 0, 0, 0);
  const std::vector<std::string> calls = SoundCalls();
  // Unlike the resume above, a history visit sends no stop to 6.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "stop 6"), 0);
}

// StartScreens gave the click wait its bar, its right click and its wheel.
TEST_F(DispatcherTest, ClickWaitOpensTheScreensThroughItsHooks) {
  FillBar();
  // Screen 3 returns 0 on both of its visits, and history returns 1.
  RegisterFakes({{3, {0, 0}}, {7, {1}}});
  script::State().game.switches.rightClickFlg = 1;
  Settings().rightClickAction = 0;
  // In turn, a right click off the bar, a wheel step up and the flag of function key 2 open
  // screens 3, 7 and 3, and a left click then ends the wait.
  timeline_.WhenWaiting([] { PressRight(kOffTheBar); });
  timeline_.WhenWaiting([] { WheelStep(kWheelUp); });
  timeline_.WhenWaiting([] { StoreShared(Input().functionKeyFlags[2], uint8_t{1}); });
  timeline_.WhenWaiting([] { ClickAt(kOffTheBar); });
  Run({"&1\"x\""});
  EXPECT_TRUE(timeline_.Done());
  EXPECT_EQ(visits_, (std::vector<int32_t>{3, 7, 3}));
}

// The "_counter" register marks which game state is current.
int32_t Counter() {
  return script::IntRead("_counter");
}
void SetCounter(int32_t value) {
  script::InsertRegister("_counter", value);
}

TEST_F(DispatcherTest, QuickLoadTwiceRestoresTheSameQuickSave) {
  ASSERT_TRUE(script::CreateRegister("_counter", 0));
  SetCounter(5);
  // When quick save runs, the counter is 5 both in the live state and in the save point buffer.
  save::CaptureGameState(&save::SavePointBuffer());
  uint32_t noticeBackground = 0;
  // 300 ms in, the quick save's notice is on screen, and its background colour is read at (8,
  // 198).
  timeline_.After(300, [&] { noticeBackground = ColourAt(graphics::PlaneByNumber(0), 8, 198); });
  EXPECT_EQ(RunSystemScreen(8, 1, 0, 0), 1);
  EXPECT_EQ(noticeBackground, 0xFFFFE1u);
  EXPECT_EQ(script::IntRead(":QuickSaveFlg"), 1);

  // Each quick load returns 128 and brings back 5, so one quick save serves any number of loads.
  for (const int32_t changed : {7, 9}) {
    SetCounter(changed);
    EXPECT_EQ(RunSystemScreen(9, 1, 0, 0), 128);
    EXPECT_EQ(Counter(), 5);
  }
  // Reports reach the player as message boxes here.
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(DispatcherTest, PreviousChoiceRestoresTheChoiceSnapshotOnce) {
  ASSERT_TRUE(script::CreateRegister("_counter", 0));
  SetCounter(3);
  // The choice snapshot holds a counter of 3 and is marked valid, while the live counter becomes
  // 8.
  save::CaptureGameState(&save::ChoiceSaveBuffer());
  save::SetChoiceSaveValid(true);
  SetCounter(8);
  // Previous choice returns 128, restores 3 and spends the snapshot.
  EXPECT_EQ(RunSystemScreen(13, 1, 0, 0), 128);
  EXPECT_EQ(Counter(), 3);
  EXPECT_FALSE(save::ChoiceSaveValid());

  SetCounter(8);
  // A second try finds no valid snapshot, so it resumes with 1 and leaves 8.
  EXPECT_EQ(RunSystemScreen(13, 1, 0, 0), 1);
  EXPECT_EQ(Counter(), 8);
}

}  // namespace
}  // namespace nivar::testing
