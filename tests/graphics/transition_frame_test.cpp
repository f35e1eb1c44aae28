// What every transition shares: skipping, ending early, the effect-speed setting, the frame-tick
// hold, and a new scene in the back buffer and on screen however it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/transition.h"
#include "graphics/transition_fixture.h"

namespace nivar::graphics::testing {
namespace {

constexpr Bgr kOld{10, 20, 30}, kNew{250, 130, 70};

class FrameTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    SetOld(kOld);
    SetScene(kNew);
    for (int i = 0; i < kTransitionTimeCount; ++i) Settings().transitionTimes[i] = 10;
    PutPicture("rule", kW, kH, 24, [](int x, int) {
      const uint8_t v = uint8_t(x * 4);
      return std::array<uint8_t, 4>{v, v, v, 255};
    });
    PutPicture("stamp", 40, 30, 32, [](int, int) { return std::array<uint8_t, 4>{1, 2, 3, 255}; });
  }

  // Every shot of one transition; the hold must be set whenever a frame is shown.
  size_t Run(int type, int32_t durationMs, int variant = 0, int publish = 0) {
    shots_.clear();
    clock_.Set(kStart);
    bool heldThroughout = true;
    auto inner = onShot_;
    onShot_ = [&](size_t n) {
      heldThroughout = heldThroughout && drawHold_ == 1;
      if (inner) inner(n);
    };
    EXPECT_EQ(RunTransition(type, PictureFor(type), durationMs, variant, publish), 1);
    onShot_ = inner;
    EXPECT_TRUE(heldThroughout) << "type " << type;
    EXPECT_EQ(drawHold_, 0) << "type " << type;
    return shots_.size();
  }

  static std::string_view PictureFor(int type) {
    return type == 16 ? "stamp" : type == 2 || type == 15 ? "rule" : "";
  }
};

TEST_F(FrameTest, SkipModesAndCtrlShowTheNewSceneAtOnce) {
  // A missing rule or stamp would be reported had an effect started.
  pack_.clear();
  struct Case {
    const char* what;
    int32_t skip, superSkip;
    bool ctrl;
  };
  for (const Case c :
       {Case{"skip", 1, 0, false}, Case{"super skip", 0, 1, false}, Case{"ctrl", 0, 0, true}}) {
    StoreShared(SkipFlg(), c.skip);
    StoreShared(SuperSkipFlg(), c.superSkip);
    PressCtrl(c.ctrl);
    for (const int type : {1, 2, 8, 16}) {
      SetOld(kOld);
      EXPECT_EQ(Run(type, 500, 0), 1u) << c.what << " type " << type;
      EXPECT_TRUE(AllOf(shots_[0], kNew));
      EXPECT_TRUE(PlaneAllOf(0, kNew));
      EXPECT_EQ(clock_.TickMs(), kStart + 3) << "a short pause after the frame";
    }
  }
  EXPECT_TRUE(Reports().empty());
  StoreShared(SkipFlg(), int32_t{0});
  StoreShared(SuperSkipFlg(), int32_t{0});
  PressCtrl(false);
}

TEST_F(FrameTest, PublishingMakesTheStagedSceneLiveFirst) {
  StoreShared(SkipFlg(), int32_t{1});
  Fill(PlaneByNumber(3), Bgr{5, 6, 7});
  Graphics().layers.stagedBackground.BGPlaneNum = 3;
  Run(14, 100, 0, 1);
  EXPECT_EQ(Graphics().layers.liveBackground.BGPlaneNum, 3);
  EXPECT_TRUE(AllOf(shots_[0], Bgr{5, 6, 7}));
  StoreShared(SkipFlg(), int32_t{0});
  Run(14, 100, 0, 1);
  EXPECT_TRUE(AllOf(shots_.back(), Bgr{5, 6, 7}));
}

// Ends each effect at its second frame; whatever ran, the new scene is what remains.
TEST_F(FrameTest, CtrlAlwaysAndAClickOnlyWhenAllowedEndEveryEffect) {
  enum Trigger { kCtrl, kClickAllowed, kClickIgnored };
  for (int type = 0; type <= 16; ++type) {
    SetOld(kOld);
    const size_t full = Run(type, 400);
    ASSERT_GE(full, 2u) << type;
    for (const Trigger trigger : {kCtrl, kClickAllowed, kClickIgnored}) {
      SetOld(kOld);
      Settings().clicksEndEffects = trigger == kClickAllowed ? 1 : 0;
      onShot_ = [&](size_t n) {
        if (n != 1) return;
        if (trigger == kCtrl)
          PressCtrl(true);
        else
          PressLeft(GamePoint{3, 3}, 0);
      };
      const size_t shown = Run(type, 400);
      onShot_ = nullptr;
      PressCtrl(false);
      const std::string what =
          "type " + std::to_string(type) + " trigger " + std::to_string(trigger);
      if (trigger == kClickIgnored || type == 0)
        EXPECT_EQ(shown, full) << what;
      else
        EXPECT_LT(shown, full) << what;
      EXPECT_TRUE(AllOf(shots_.back(), kNew)) << what;
      EXPECT_TRUE(PlaneAllOf(0, kNew)) << what;
      EXPECT_TRUE(PlaneAllOf(1, kNew)) << what << ": GraPlane 1 keeps the new scene";
      EXPECT_EQ(Input().pressFlags[kAnywhere], 0) << what << ": the click is taken";
    }
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(FrameTest, EffectSpeedShortensOrDropsEffects) {
  Settings().effectSpeed = 1;
  EXPECT_EQ(Run(8, 320), 25u) << "the curtain becomes the random dissolve: 24 frames and the end";
  Settings().effectSpeed = 0;
  EXPECT_EQ(Run(8, 320), 1u) << "no effect: only the finish";
  EXPECT_TRUE(AllOf(shots_[0], kNew));
}

// Only the scene fades compose the back buffer at the end, even when the duration left no
// effect to run; every other effect ends on GraPlane 1 as the script left it.
TEST_F(FrameTest, TheFinishFollowsTheEffectThatRan) {
  constexpr Bgr kDrawn{77, 66, 55};
  struct Case {
    int speed, type;
    int32_t duration;
    Bgr shown;
  };
  for (const Case c :
       {Case{2, 1, 100, kNew}, Case{2, 2, 100, kNew}, Case{1, 2, 100, kNew}, Case{2, 1, 0, kNew},
        Case{2, 14, 100, kDrawn}, Case{2, 14, 0, kDrawn}, Case{1, 9, 100, kDrawn}}) {
    Settings().effectSpeed = c.speed;
    SetOld(kOld);
    SetScene(kNew);
    // What the script drew into GraPlane 1 itself; the live scene composes otherwise.
    Fill(PlaneByNumber(1), kDrawn);
    Run(c.type, c.duration);
    EXPECT_TRUE(AllOf(shots_.back(), c.shown))
        << "speed " << c.speed << " type " << c.type << " duration " << c.duration;
  }
  // Speed 0 turns the scene fades into a cut, which composes GraPlane 1 and shows it twice.
  Settings().effectSpeed = 0;
  Fill(PlaneByNumber(1), kDrawn);
  EXPECT_EQ(Run(1, 100), 2u);
  EXPECT_TRUE(AllOf(shots_[0], kNew));
  EXPECT_TRUE(AllOf(shots_[1], kNew));
}

TEST_F(FrameTest, ADurationOfZeroOrLessIsACut) {
  for (const int type : {1, 3, 12, 14})
    for (const int32_t duration : {0, -5, -2147483647 - 1}) {
      SetOld(kOld);
      EXPECT_EQ(Run(type, duration), 1u) << type << " " << duration;
      EXPECT_TRUE(AllOf(shots_[0], kNew));
      EXPECT_EQ(clock_.TickMs(), kStart) << "no waiting";
    }
}

TEST_F(FrameTest, QuitEndsTheEffectAndNothingMoreIsShown) {
  int checks = 0;
  Graphics().hooks.quitRequested = [&] { return ++checks > 3; };
  SetOld(kOld);
  Run(14, 400);
  EXPECT_LT(shots_.size(), 5u);
  EXPECT_GT(Graphics().quitCounter.load(), 0);
  EXPECT_TRUE(PlaneAllOf(0, kNew));
  EXPECT_TRUE(PlaneAllOf(1, kNew));
  Graphics().hooks.quitRequested = nullptr;
}

// Screens wider or taller than the window, and the other way round: every rectangle stays
// inside the planes (the sanitizer build checks the memory), and the window shows the new scene.
TEST_F(FrameTest, ScreenAndWindowOfDifferentSizes) {
  struct Size {
    int screenW, screenH, windowW, windowH;
  };
  for (const Size z : {Size{100, 70, 64, 48}, Size{40, 30, 64, 48}}) {
    Recreate(z.screenW, z.screenH, z.windowW, z.windowH);
    for (int type = 0; type <= 16; ++type) {
      SetOld(kOld);
      SetScene(kNew);
      // Odd variants where they mean a direction; flashes fade in, to end on the new scene.
      Run(type, 300, type == 6 || type == 7 ? 0 : type % 2);
      const Shot& s = shots_.back();
      for (int y = 0; y < std::min(z.screenH, z.windowH); ++y)
        for (int x = 0; x < std::min(z.screenW, z.windowW); ++x)
          ASSERT_EQ(s.At(x, y), kNew) << "type " << type << " at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace nivar::graphics::testing
