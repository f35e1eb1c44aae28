// Instructions 4 and 23 run the real effects, holding the frame tick through the script's own
// flags, and :EffectSpeedFlg reads the setting transitions follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/graphics_fixture.h"
#include "graphics/graphics_state.h"
#include "platform/clock.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script_env.h"
#include "script_text.h"

namespace nivar::script {
namespace {

using graphics::Graphics;
using graphics::PlaneByNumber;

// Fixture that builds small planes, drives time through a manual clock and replaces frame
// submission with a hook, so each test can count the frames an instruction shows and check whether
// all of them were shown under a hold.
class TransitionInstructionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(graphics::CreatePlanes(graphics::testing::GraphicsTest::SmallConfig()));
    platform::SetClock(&clock_);
    Settings() = UserSettings{};
    // held_ can only go from true to false: a single submitted frame that sees neither
    // screenDrawHold nor :AutoIntLayer set clears it for the rest of the test.
    Graphics().hooks.submitFrame = [this](const uint8_t*, int, int, int) {
      ++shown_;
      held_ = held_ && (LoadShared(State().screenDrawHold) != 0 ||
                        LoadShared(State().game.switches.autoIntLayer) != 0);
    };
  }
  // The hooks are reset because submitFrame captures this; a later test submitting a frame would
  // otherwise call into a destroyed fixture.
  void TearDown() override {
    platform::SetClock(nullptr);
    graphics::ReleasePlanes();
    Graphics().hooks = graphics::GraphicsHooks{};
    Settings() = UserSettings{};
  }
  void Run(const std::string& statement) { env.RunScript(nivar::testing::Lines({statement})); }
  // Colour bytes only, three per pixel; the plane's mask is left as it was.
  static void Fill(int plane, uint8_t v) {
    graphics::Plane& p = PlaneByNumber(plane);
    std::fill(p.colorBits,
              p.colorBits + size_t(graphics::PlaneWidth(p)) * graphics::PlaneHeight(p) * 3, v);
  }
  static bool PlaneIs(int plane, uint8_t v) {
    const graphics::Plane& p = PlaneByNumber(plane);
    const size_t n = size_t(graphics::PlaneWidth(p)) * graphics::PlaneHeight(p) * 3;
    return std::all_of(p.colorBits, p.colorBits + n, [v](uint8_t b) { return b == v; });
  }

  nivar::testing::ScriptEnv env;
  // Starts at 5000 ms so a test can check elapsed time as an absolute tick.
  platform::ManualClock clock_{5000};
  int shown_ = 0;
  bool held_ = true;
};

// Plane 0 starts at 10 and plane 1 at 200; the cross-fade must end with plane 0 equal to plane 1,
// shown with the hold on and released afterwards.
TEST_F(TransitionInstructionTest, TransitionRunsTheEffectAndReleasesTheScreensHold) {
  Fill(0, 10);
  Fill(1, 200);
  // A 10 ms step time and a 100 ms duration give trunc(100 / 15) = 6 frames; the five 10 ms waits
  // between them take the clock from 5000 to 5050.
  Settings().transitionTimes[kFadeTime] = 10;
  Run("4(14,\"\",100,0)");
  EXPECT_EQ(shown_, 6) << "trunc(100 / 15) steps";
  EXPECT_TRUE(held_);
  EXPECT_EQ(LoadShared(State().screenDrawHold), 0);
  EXPECT_TRUE(PlaneIs(0, 200));
  EXPECT_EQ(clock_.TickMs(), 5050u);
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(TransitionInstructionTest, NameFlagAndParamReachTheTransition) {
  Settings().transitionTimes[kFlashTime] = 10;
  Fill(0, 10);
  Fill(1, 90);
  Run("4(6,\"\",40,5)");  // any flag but 0 fades out to white
  EXPECT_TRUE(PlaneIs(0, 255));

  // A picture name that cannot be loaded produces exactly one report that names the file.
  Run("4(15,\"nowhere\",100,0)");
  EXPECT_EQ(env.Reports(), std::vector<std::string>{"ＣＧ文件读取失败 nowhere"});

  // A staged background on plane 2; the trailing instruction argument decides whether it is
  // published to the live background, and leaving it out acts like 0.
  graphics::BackGround& staged = Graphics().layers.stagedBackground;
  staged.BGPlaneNum = 2;
  staged.DstWidth = staged.SrcWidth = 16;
  staged.DstHeight = staged.SrcHeight = 12;
  Run("4(14,\"\",100,0)");
  EXPECT_EQ(Graphics().layers.liveBackground.BGPlaneNum, 0) << "param 0 publishes nothing";
  Run("4(14,\"\",100,0,1)");
  EXPECT_EQ(Graphics().layers.liveBackground.BGPlaneNum, 2);
}

TEST_F(TransitionInstructionTest, ScreenEffectHoldsTheTickWhileItRuns) {
  Fill(2, 40);
  Fill(3, 40);
  Fill(0, 0);
  // Set to 0 first so the test can see the effect restore it after raising it while it runs.
  InsertRegister(":AutoIntLayer", 0);
  // Planes 2 and 3 both hold 40, so whatever the effect reveals, plane 0 must end as 40.
  Run("23(2,0,2,2,3,30,1)");
  EXPECT_GT(shown_, 0);
  EXPECT_TRUE(held_);
  EXPECT_EQ(IntRead(":AutoIntLayer"), 0);
  EXPECT_TRUE(PlaneIs(0, 40));
}

TEST_F(TransitionInstructionTest, EffectSpeedIsTheSettingTransitionsFollow) {
  Settings().effectSpeed = 1;
  // The two spellings read the same setting, so the register name is matched without regard to
  // case.
  EXPECT_EQ(IntRead(":EffectSpeedFlg"), 1);
  Settings().effectSpeed = 0;
  EXPECT_EQ(IntRead(":effectspeedflg"), 0);
  // At speed 0 a cross-fade is no effect: only the finish is shown.
  Fill(1, 90);
  // Even with a 1000 ms duration, speed 0 shows one frame: the finished picture.
  Run("4(14,\"\",1000,0)");
  EXPECT_EQ(shown_, 1);
  EXPECT_TRUE(PlaneIs(0, 90));
}

}  // namespace
}  // namespace nivar::script
