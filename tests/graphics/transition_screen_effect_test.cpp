// The plane-to-plane screen effects and the measurement of the transition times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/user_settings.h"
#include "graphics/transition.h"
#include "graphics/transition_fixture.h"

namespace nivar::graphics::testing {
namespace {

// Two flat colours with every channel different, so a swapped channel or a wrong blend weight
// shows in the result.
constexpr Bgr kB{200, 100, 40}, kC{20, 60, 240};

// Mirrors the rule blend for one byte: r is the rule value and h the level. At or below h the
// revealed byte is kept, 64 or more above h the shown byte, and in between the weight is k = 4(r -
// h) - 1, from 3 to 251; for example r = h + 1 gives k = 3, almost all revealed.
uint8_t Wiped(uint8_t revealed, uint8_t shown, int r, int h) {
  if (r >= h + 64) return shown;
  if (r <= h) return revealed;
  const unsigned k = unsigned(4 * (r - h) - 1);
  return uint8_t(Mul(revealed, 255 - k) + Mul(shown, k));
}

// Planes 4 and 5 hold kB and kC, and plane 6 is a rule whose column x is grey 4x. Run clears the
// captured shots and sets the clock to kStart, so each call's timestamps and clock checks are
// measured from kStart.
class ScreenEffectTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    Fill(PlaneByNumber(4), kB);
    Fill(PlaneByNumber(5), kC);
    // A horizontal grey gradient as the rule.
    Plane& rule = PlaneByNumber(6);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < 3; ++c)
          rule.colorBits[ColorOffset(rule, x, y) + size_t(c)] = uint8_t(x * 4);
  }

  int Run(int mode, int a, int b, int c, int d, int32_t durationMs, int flag) {
    shots_.clear();
    clock_.Set(kStart);
    return ScreenEffect(mode, a, b, c, d, durationMs, flag);
  }
};

TEST_F(ScreenEffectTest, ModeZeroShowsGraPlaneOneComposedWithTheMessageWindow) {
  SetScene(Bgr{1, 2, 3});
  Fill(PlaneByNumber(1), Bgr{9, 9, 9});
  int32_t heldWhileShown = -1;
  onShot_ = [&](size_t) { heldWhileShown = tickHold_; };
  Graphics().hooks.drawMessageWindow = [](Plane& target) {
    target.colorBits[ColorOffset(target, 5, 5)] = 99;
  };
  // 1 means the effect ran; the single shot is taken while the tick hold is 1, and the hold is
  // back to 0 afterwards.
  EXPECT_EQ(Run(0, 0, 0, 0, 0, 100, 0), 1);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(heldWhileShown, 1);
  // The message window hook drew into the composed frame: byte 0 at (5, 5) is 99, and the
  // neighbouring pixel keeps the scene colour.
  EXPECT_EQ(shots_[0].At(5, 5), (Bgr{99, 2, 3}));
  EXPECT_EQ(shots_[0].At(6, 5), (Bgr{1, 2, 3}));
  EXPECT_EQ(tickHold_, 0);
}

TEST_F(ScreenEffectTest, ModeOneFadesPlaneAWithoutShowingIt) {
  Settings().transitionTimes[kFadeTime] = 10;
  drawHold_ = 1;
  // A 50 ms duration at 10 ms a step gives 5 steps; only four waits pass (kStart + 40), and plane
  // 3 ends at blend level 256 * 4 / 5 - 1 = 203 between kB and kC, with nothing shown.
  EXPECT_EQ(Run(1, 3, 4, 5, 0, 50, 0), 1);  // 5 steps: k = 1 .. 4
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(clock_.TickMs(), kStart + 40);
  EXPECT_TRUE(PlaneAllOf(3, Blend(kB, kC, 256 * 4 / 5 - 1)));
  EXPECT_EQ(tickHold_, 0);
  EXPECT_EQ(drawHold_, 0) << "the screens' hold ends too";
}

TEST_F(ScreenEffectTest, ModeTwoWipesPlaneAAndShowsTheBackBufferEachStep) {
  Settings().transitionTimes[kWipeTime] = 10;
  for (const int flag : {0, 1}) {
    // Plane A is the back buffer, so every shown step is the wipe itself.
    EXPECT_EQ(Run(2, 0, 4, 5, 6, 60, flag), 1);  // trunc(60 / 15) = 4 steps, i = -1 .. 4
    ASSERT_EQ(shots_.size(), 6u);
    for (int i = -1; i < 5; ++i) {
      const Shot& s = shots_[size_t(i + 1)];
      EXPECT_EQ(s.at, kStart + uint32_t(10 * (i + 1)));
      // C division, as in the effect: i = -1 gives -65, so nothing is revealed yet, and i = 4
      // gives 255, above every rule value.
      const int h = 256 * i / 4 - 1;
      for (int x = 0; x < kW; ++x) {
        // Flag 1 reverses the rule, so the wipe runs from the other side.
        const int r = flag == 1 ? 255 - x * 4 : x * 4;
        ASSERT_EQ(s.At(x, 7),
                  (Bgr{Wiped(kB.b, kC.b, r, h), Wiped(kB.g, kC.g, r, h), Wiped(kB.r, kC.r, r, h)}))
            << "flag " << flag << " i " << i << " x " << x;
      }
    }
    // Plane b (kB) is the picture being revealed, so the back buffer ends fully kB.
    EXPECT_TRUE(PlaneAllOf(0, kB));
  }
}

TEST_F(ScreenEffectTest, CtrlEndsTheFadeAndTheWipeAtOnce) {
  Settings().transitionTimes[kFadeTime] = Settings().transitionTimes[kWipeTime] = 10;
  PressCtrl(true);
  // Unpressed, 500 ms would be 50 fade steps; with Ctrl held the clock never moves and plane 3
  // keeps the first step's level, 256 / 50 - 1 = 4.
  EXPECT_EQ(Run(1, 3, 4, 5, 0, 500, 0), 1);
  EXPECT_EQ(clock_.TickMs(), kStart);
  EXPECT_TRUE(PlaneAllOf(3, Blend(kB, kC, 256 / 50 - 1))) << "only the first step";
  EXPECT_EQ(Run(2, 0, 4, 5, 6, 600, 0), 1);
  EXPECT_EQ(shots_.size(), 1u);
  PressCtrl(false);
}

TEST_F(ScreenEffectTest, OtherModesOnlyReleaseTheHolds) {
  Fill(PlaneByNumber(0), kC);
  drawHold_ = 1;
  tickHold_ = 1;
  // Mode 3 draws and shows nothing, yet still clears both holds and returns 1.
  EXPECT_EQ(Run(3, 4, 4, 4, 4, 100, 0), 1);
  EXPECT_TRUE(shots_.empty());
  EXPECT_TRUE(PlaneAllOf(0, kC));
  EXPECT_EQ(drawHold_, 0);
  EXPECT_EQ(tickHold_, 0);
}

TEST_F(ScreenEffectTest, PlanesThatDoNotExistAreReportedAndNothingHappens) {
  tickHold_ = 1;
  Fill(PlaneByNumber(3), kC);
  // An invalid plane number returns 0 after a single report naming that number, leaving planes,
  // shots and holds untouched.
  EXPECT_EQ(Run(1, 3, 99, 5, 0, 100, 0), 0);
  EXPECT_EQ(Run(2, 0, 4, 5, -1, 100, 0), 0);
  EXPECT_EQ(Reports(), (std::vector<std::string>{"ScreenEffect : 平面编号不合法 : 99",
                                                 "ScreenEffect : 平面编号不合法 : -1"}));
  EXPECT_TRUE(PlaneAllOf(3, kC));
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(tickHold_, 1) << "nothing changed";
}

TEST_F(ScreenEffectTest, NoDurationEndsOnTheLastPictureAtOnce) {
  for (const int32_t duration : {0, -40}) {
    Fill(PlaneByNumber(0), kC);
    // A zero or negative duration wipes straight to B with one shot and fades straight to C
    // without one, and never advances the clock.
    EXPECT_EQ(Run(2, 0, 4, 5, 6, duration, 0), 1);
    EXPECT_EQ(shots_.size(), 1u);
    EXPECT_TRUE(PlaneAllOf(0, kB)) << "wiped to B";
    Fill(PlaneByNumber(3), kB);
    EXPECT_EQ(Run(1, 3, 4, 5, 0, duration, 0), 1);
    EXPECT_TRUE(shots_.empty());
    EXPECT_TRUE(PlaneAllOf(3, kC)) << "faded to C";
    EXPECT_EQ(clock_.TickMs(), kStart);
  }
}

// A fade shorter than one step time has a single step, and so no loop: plane A stays.
TEST_F(ScreenEffectTest, AFadeShorterThanOneStepLeavesPlaneA) {
  Settings().transitionTimes[kFadeTime] = 50;
  Fill(PlaneByNumber(3), kB);
  // 49 ms at 50 ms per step is a single step.
  EXPECT_EQ(Run(1, 3, 4, 5, 0, 49, 0), 1);
  EXPECT_TRUE(PlaneAllOf(3, kB));
}

class MeasureTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    // Plane 0 is the screen that each measurement must put back.
    Pattern(PlaneByNumber(0), 3);
    Pattern(PlaneByNumber(1), 90);
    // Grey picture for the rule wipe, column x at grey 4x, fully opaque.
    PutPicture("wipe1", kW, kH, 24, [](int x, int) {
      const uint8_t v = uint8_t(x * 4);
      return std::array<uint8_t, 4>{v, v, v, 255};
    });
    // Every frame costs this much to show.
    presentCostMs_ = 4;
  }
};

TEST_F(MeasureTest, EachValueIsTheTimeOfItsStepsShownOneMillisecondApart) {
  const Plane& back = PlaneByNumber(0);
  const std::vector<uint8_t> screen(back.colorBits, back.colorBits + size_t(kW) * kH * 3);
  struct Case {
    int which;
    int32_t value;
  };
  // Each expected value is the total time of the steps, frames 4 ms plus 1 ms apart, divided by
  // the effect's divisor, plus one: 32 * 5 / 40 + 1 = 5, 64 * 5 / 32 + 1 = 11, 16 * 5 / 16 + 1 =
  // 6.
  const Case cases[] = {
      {1, 32 * 5 / 40 + 1},   // 32 cross-fade steps of 4 + 1 ms
      {2, 32 * 5 / 40 + 1},   // 32 rule-wipe steps
      {11, 64 * 5 / 32 + 1},  // 64 brightness steps
      {3, 16 * 5 / 16 + 1},   // the ordered dissolve: 16 frames
      {10, 15 * 5 / 15 + 1},  // the mosaic: 15 frames
  };
  for (const Case& c : cases) {
    shots_.clear();
    EXPECT_EQ(MeasureTransitionTime(c.which), c.value) << c.which;
    // The screen is put back and shown at the end.
    ASSERT_FALSE(shots_.empty());
    EXPECT_EQ(std::vector<uint8_t>(back.colorBits, back.colorBits + screen.size()), screen);
    EXPECT_EQ(shots_.back().image, screen);
  }
  // Types 4 to 9 only need to store a usable step time of at least 1.
  for (const int which : {4, 5, 6, 7, 8, 9}) EXPECT_GE(MeasureTransitionTime(which), 1) << which;
  EXPECT_TRUE(Reports().empty());
}

// The cross-fade measurement starts one step below 0, which counts as 0: the screen unchanged.
TEST_F(MeasureTest, TheFirstCrossFadeStepShowsTheScreenAsItWas) {
  const Plane& back = PlaneByNumber(0);
  const std::vector<uint8_t> screen(back.colorBits, back.colorBits + size_t(kW) * kH * 3);
  MeasureTransitionTime(1);
  // The cross-fade shows 33 frames; only the first one matches the screen unchanged.
  ASSERT_EQ(shots_.size(), 33u);
  EXPECT_EQ(shots_[0].image, screen);
  EXPECT_NE(shots_[1].image, screen);
}

TEST_F(MeasureTest, ZeroOnlyPreparesAndOtherNumbersMeasureNothing) {
  for (const int which : {0, 12, -1}) {
    // 0, 12 and -1 all return 0 without showing a frame or using time.
    EXPECT_EQ(MeasureTransitionTime(which), 0);
    EXPECT_TRUE(shots_.empty());
  }
  EXPECT_EQ(clock_.TickMs(), kStart);
}

TEST_F(MeasureTest, TheWholeMeasurementKeepsAllElevenInTheSettings) {
  const uint32_t start = clock_.TickMs();
  MeasureTransitionTimes();
  const int32_t* t = Settings().transitionTimes;
  EXPECT_EQ(t[kFadeTime], 5);
  EXPECT_EQ(t[kWipeTime], 5);
  EXPECT_EQ(t[kFlashTime], 11);
  EXPECT_EQ(t[kDitherTime], 6);
  EXPECT_EQ(t[kMozaicTime], 6);
  for (int i = 0; i < kTransitionTimeCount; ++i) EXPECT_GE(t[i], 1) << i;
  // The eleven measurements are separated by ten gaps of 200 ms.
  EXPECT_GE(clock_.TickMs() - start, 10u * 200u) << "200 ms between the measurements";
}

TEST_F(MeasureTest, QuitStopsTheMeasurementWithoutKeepingPartialValues) {
  int checks = 0;
  // Quit is requested from the 41st check on. The first measurement has already been stored by
  // then, and the interrupted one and every later one stay 0.
  Graphics().hooks.quitRequested = [&] { return ++checks > 40; };
  MeasureTransitionTimes();
  EXPECT_EQ(Settings().transitionTimes[kFadeTime], 5) << "the first one finished";
  EXPECT_EQ(Settings().transitionTimes[kWipeTime], 0);
  EXPECT_EQ(Settings().transitionTimes[kFlashTime], 0);
  Graphics().hooks.quitRequested = nullptr;
}

}  // namespace
}  // namespace nivar::graphics::testing
