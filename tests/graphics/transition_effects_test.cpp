// Every effect's frames, step by step, against pictures computed here from the effect's
// description: what each presented frame shows and when it was shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/user_settings.h"
#include "graphics/compose.h"
#include "graphics/transition.h"
#include "graphics/transition_fixture.h"

namespace nivar::graphics::testing {
namespace {

// The two colours differ in every channel, so each blend step changes B, G and R alike, and a
// wrong alpha shows in any of them.
constexpr Bgr kOld{10, 20, 30}, kNew{250, 130, 70};

// The runtime's rand() order of 0 .. n-1, written out here.
std::vector<int> ReferenceOrder(int n, uint32_t seed) {
  // The seed is the generator state itself; no draw is made before the first position is picked.
  uint32_t state = seed;
  std::vector<int> order;
  std::vector<bool> taken(size_t(n), false);
  while (int(order.size()) < n) {
    // The multiply and add wrap modulo 2^32 through uint32_t.
    state = state * 214013u + 2531011u;
    // Bits 16 .. 30 give 0 .. 32767, which % folds onto 0 .. n-1.
    const int at = int((state >> 16) & 0x7FFF) % n;
    // A position already drawn is skipped and the generator advances again, so the result holds
    // each of 0 .. n-1 exactly once, in first-drawn order.
    if (!taken[size_t(at)]) {
      taken[size_t(at)] = true;
      order.push_back(at);
    }
  }
  return order;
}

// Gives the expected rule-wipe value for rule value r against threshold h. At or below h the
// revealed picture shows, and from h + 64 up the old one shows; in between is a soft edge whose
// weight k = 4 * (r - h) - 1 runs from 3 (r - h = 1, almost revealed) to 251 (r - h = 63, almost
// old).
uint8_t Wiped(uint8_t revealed, uint8_t shown, int r, int h) {
  if (r >= h + 64) return shown;
  if (r <= h) return revealed;
  const unsigned k = unsigned(4 * (r - h) - 1);
  return uint8_t(Mul(revealed, 255 - k) + Mul(shown, k));
}

// Every test starts with the old colour on GraPlane 0 and the new colour as the scene on plane 2
// and in GraPlane 1.
class EffectTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    SetOld(kOld);
    SetScene(kNew);
  }

  // Runs one transition from a clean record, so shots_ holds only the transition's own frames,
  // with times counted from kStart.
  void Run(int type, int32_t durationMs, int variant = 0, std::string_view picture = "") {
    // The old picture is what the window shows when the transition starts.
    PresentFrame(0, 0, Graphics().config.screenWidth, Graphics().config.screenHeight, 0);
    // Drops anything recorded so far, so index 0 is the effect's first frame.
    shots_.clear();
    clock_.Set(kStart);
    // The last argument, the publish flag, stays 0 here, and the call must return 1.
    ASSERT_EQ(RunTransition(type, picture, durationMs, variant, 0), 1);
    // The draw hold must be released by the time the transition returns.
    EXPECT_EQ(drawHold_, 0) << "type " << type;
  }

  // Fails once, at the first pixel of `s` that differs from `want`.
  static void ExpectShot(const Shot& s, const std::function<Bgr(int, int)>& want,
                         const std::string& what) {
    // Stops at the first mismatch, so a wrong frame gives one failure naming the pixel rather than
    // thousands.
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const Bgr got = s.At(x, y), w = want(x, y);
        if (got == w) continue;
        ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << int(got.b) << ","
                      << int(got.g) << "," << int(got.r) << ", expected " << int(w.b) << ","
                      << int(w.g) << "," << int(w.r);
        return;
      }
  }

  // A grey horizontal gradient, 4 levels a column.
  void PutRule(const std::string& name) {
    // The rule value at column x is 4x: 0 at the left edge, rising to 252 at column 63, with the
    // alpha byte at 255.
    PutPicture(name, kW, kH, 24, [](int x, int) {
      const uint8_t v = uint8_t(x * 4);
      return std::array<uint8_t, 4>{v, v, v, 255};
    });
  }
};

TEST_F(EffectTest, CrossFadesBlendEachStepAndEndOnTheNewScene) {
  // fadeTime goes into the fade-time setting, steps counts the effect frames including the finish,
  // and stepMs is the time between two frames.
  struct Case {
    int type;
    int32_t duration, fadeTime;
    int steps;
    int32_t stepMs;
  };
  const Case cases[] = {
      {14, 100, 10, 6, 10},   // trunc(100 / 15)
      {1, 100, 10, 10, 10},   // 100 / (10 + 0 ms of composing)
      {1, 2550, 1, 255, 10},  // 2550 steps at 1 ms: 255 steps of 10 ms
      {1, 5, 10, 1, 10},      // shorter than one step: the new scene at once
      {14, 10, 10, 1, 10},
  };
  for (const Case& c : cases) {
    Settings().transitionTimes[kFadeTime] = c.fadeTime;
    SetOld(kOld);
    Run(c.type, c.duration);
    // Type 1 first times one composition and presentation of the unchanged screen.
    const size_t first = c.type == 1 ? 1 : 0;
    // The shots are the optional timing frame, then steps - 1 blends, then the finish.
    ASSERT_EQ(shots_.size(), first + size_t(c.steps)) << "type " << c.type;
    if (first == 1) {
      EXPECT_TRUE(AllOf(shots_[0], kOld));
    }
    // Step i blends with alpha 256 * i / steps - 1. For 6 steps, i = 1 gives 41 and i = 5 gives
    // 212; for 10 steps, i = 1 gives 24.
    for (int i = 1; i < c.steps; ++i) {
      const Shot& s = shots_[first + size_t(i) - 1];
      // Blend i is shown (i - 1) steps after kStart, so the first blend is shown at kStart itself.
      EXPECT_EQ(s.at, kStart + uint32_t(c.stepMs * (i - 1))) << "step " << i;
      const Bgr want = Blend(kOld, kNew, unsigned(256 * i / c.steps - 1));
      ASSERT_TRUE(AllOf(s, want)) << "type " << c.type << " step " << i;
    }
    // The finish comes one step after the last blend; with one step it is the only effect frame
    // and is shown at kStart.
    EXPECT_EQ(shots_.back().at, kStart + uint32_t(c.stepMs * (c.steps - 1)));
    EXPECT_TRUE(AllOf(shots_.back(), kNew));
    // GraPlane 0 is left holding the new scene.
    EXPECT_TRUE(PlaneAllOf(0, kNew));
  }
}

TEST_F(EffectTest, TheNewPictureCarriesTheMessageWindowWhileTheFinishShowsGraPlaneOneAsItIs) {
  constexpr Bgr kWindow{1, 2, 3};
  // The hook paints rows 40 and below of whatever plane it is given. The blends must carry those
  // rows, while the finish, taken from GraPlane 1, must not.
  Graphics().hooks.drawMessageWindow = [&](Plane& target) {
    for (int y = 40; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint8_t* p = target.colorBits + ColorOffset(target, x, y);
        p[0] = kWindow.b;
        p[1] = kWindow.g;
        p[2] = kWindow.r;
      }
  };
  Settings().transitionTimes[kFadeTime] = 10;
  Run(14, 100);
  ASSERT_EQ(shots_.size(), 6u);
  for (int i = 1; i < 6; ++i) {
    // These are the same alphas as the six-step fade: 41, 84, 127, 169 and 212.
    const unsigned a = unsigned(256 * i / 6 - 1);
    ExpectShot(
        shots_[size_t(i) - 1], [&](int, int y) { return Blend(kOld, y >= 40 ? kWindow : kNew, a); },
        "step " + std::to_string(i));
  }
  EXPECT_TRUE(AllOf(shots_.back(), kNew));
}

TEST_F(EffectTest, RuleWipesRevealTheNewPictureAlongTheRule) {
  PutRule("rule");
  Settings().transitionTimes[kWipeTime] = 10;
  for (const int type : {15, 2})
    for (const int variant : {0, 1}) {
      SetOld(kOld);
      Run(type, 150, variant, "rule");
      const int steps = 10, q = 2;  // trunc(150 / 15); a quarter more on each side
      const size_t first = type == 2 ? 1 : 0;
      // Type 2 adds its timing frame, then come steps i = -2 .. 11 and the finish: 1 + 14 + 1 = 16
      // shots.
      ASSERT_EQ(shots_.size(), first + size_t(steps + 2 * q) + 1);
      for (int i = -q; i < steps + q; ++i) {
        const Shot& s = shots_[first + size_t(i + q)];
        EXPECT_EQ(s.at, kStart + uint32_t(10 * (i + q)));
        // Division truncates toward zero. i = -2 gives h = -52, so rule values 0 .. 11 already lie
        // inside the soft edge; i = 11 gives 280, past every rule value.
        const int h = 256 * i / steps - 1;
        ExpectShot(
            s,
            [&](int x, int) {
              // Variant 1 reads the rule inverted, so the wipe starts from the right edge.
              const int p = x * 4, r = variant == 1 ? 255 - p : p;
              return Bgr{Wiped(kNew.b, kOld.b, r, h), Wiped(kNew.g, kOld.g, r, h),
                         Wiped(kNew.r, kOld.r, r, h)};
            },
            "type " + std::to_string(type) + " variant " + std::to_string(variant) + " i " +
                std::to_string(i));
      }
      EXPECT_TRUE(AllOf(shots_.back(), kNew));
    }
  // The rule picture exists, so nothing is reported.
  EXPECT_TRUE(Reports().empty());
}

TEST_F(EffectTest, AnAllBlackRuleFadesTheWholeScreenFirstAndShowsTheNewSceneFromStepOne) {
  PutPicture("black", kW, kH, 24, [](int, int) { return std::array<uint8_t, 4>{0, 0, 0, 255}; });
  Settings().transitionTimes[kWipeTime] = 10;
  Run(15, 120, 0, "black");  // 8 steps, i = -2 .. 9
  ASSERT_EQ(shots_.size(), 13u);
  EXPECT_TRUE(AllOf(shots_[0], kOld)) << "i = -2: the soft edge has not arrived";
  // Mirrors Wiped's soft edge, with one k for every pixel because the rule is 0 everywhere.
  const auto uniform = [](int k) {
    return Bgr{uint8_t(Mul(kNew.b, 255 - unsigned(k)) + Mul(kOld.b, unsigned(k))),
               uint8_t(Mul(kNew.g, 255 - unsigned(k)) + Mul(kOld.g, unsigned(k))),
               uint8_t(Mul(kNew.r, 255 - unsigned(k)) + Mul(kOld.r, unsigned(k)))};
  };
  // At i = -1, h = -33, so r - h = 33 and k = 4 * 33 - 1 = 131.
  EXPECT_TRUE(AllOf(shots_[1], uniform(131))) << "i = -1";
  // At i = 0, h = -1, so r - h = 1 and k = 3.
  EXPECT_TRUE(AllOf(shots_[2], uniform(3))) << "i = 0";
  // From i = 1 on, h = 31 lies above the rule value 0, so the new picture shows whole.
  for (size_t n = 3; n < shots_.size(); ++n) EXPECT_TRUE(AllOf(shots_[n], kNew)) << n;
}

TEST_F(EffectTest, AMissingRulePictureIsReportedAndWipesAsAnAllBlackOne) {
  Settings().transitionTimes[kWipeTime] = 10;
  Run(15, 120, 0, "absent");
  // The loader's report names the missing picture.
  EXPECT_EQ(Reports(), std::vector<std::string>{"ＣＧ文件读取失败 absent"});
  // This gives the same 13 shots as the all-black rule of the same duration.
  ASSERT_EQ(shots_.size(), 13u);
  // Shot 3, at i = 1, is already the new scene, just as with the black rule.
  EXPECT_TRUE(AllOf(shots_[3], kNew));
}

TEST_F(EffectTest, MosaicBlendsIntoGrowingBlocksAndBackWithoutTouchingGraPlaneOne) {
  // Distinct colours on both pictures make a block sampled at the wrong point visible.
  Pattern(PlaneByNumber(0), 5);
  SetScenePattern(77);
  const std::vector<Bgr> oldPixels = PixelsOf(PlaneByNumber(0));
  const std::vector<Bgr> newPixels = PixelsOf(PlaneByNumber(1));
  // Indexes the row-major, kW-wide copies that PixelsOf makes.
  const auto at = [](const std::vector<Bgr>& v, int x, int y) { return v[size_t(y * kW + x)]; };
  const int widths[8] = {2, 4, 6, 8, 22, 33, 88, 132}, heights[8] = {2, 4, 6, 8, 12, 32, 72, 96};
  // The colour at the centre of the block holding (x, y), cut to the screen at the far edges.
  const auto mosaic = [&](const std::function<Bgr(int, int)>& src, int level, int x, int y) {
    const int bw = widths[level], bh = heights[level];
    const int left = x / bw * bw, top = y / bh * bh;
    // For example, at level 4 (bw = 22) and x = 50, left = 44 and only 20 columns remain, so the
    // sample is taken at column 54.
    return src(left + std::min(bw, kW - left) / 2, top + std::min(bh, kH - top) / 2);
  };
  // The 16 shots are blend levels 0 .. 7, then new-picture levels 6 .. 0, then the finish.
  Run(3, 160);
  ASSERT_EQ(shots_.size(), 16u);
  for (int level = 0; level < 8; ++level) {
    // Level l blends with alpha 32 * l, so level 0 is the old picture alone and level 7 uses 224,
    // before the mosaic samples the result.
    const auto blend = [&](int x, int y) {
      return Blend(at(oldPixels, x, y), at(newPixels, x, y), unsigned(32 * level));
    };
    EXPECT_EQ(shots_[size_t(level)].at, kStart + uint32_t(10 * level));
    ExpectShot(
        shots_[size_t(level)], [&](int x, int y) { return mosaic(blend, level, x, y); },
        "blend level " + std::to_string(level));
  }
  for (int n = 8; n < 15; ++n) {
    // Shots 8 .. 14 walk the block size back down from 6 to 0 over the new picture alone.
    const int level = 14 - n;
    ExpectShot(
        shots_[size_t(n)],
        [&](int x, int y) {
          return mosaic([&](int sx, int sy) { return at(newPixels, sx, sy); }, level, x, y);
        },
        "new level " + std::to_string(level));
  }
  ExpectShot(
      shots_.back(), [&](int x, int y) { return at(newPixels, x, y); }, "finish");
  // GraPlane 1 must still hold the new picture unchanged.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(PixelOf(PlaneByNumber(1), x, y), at(newPixels, x, y)) << x << "," << y;
}

TEST_F(EffectTest, OrderedDissolveFillsEveryCellPositionOnce) {
  // These are the cell positions in the order the dissolve fills them; the sixteen pairs are all
  // distinct within the 4 x 4 cell.
  const int xs[16] = {0, 2, 2, 0, 1, 3, 3, 1, 2, 0, 2, 0, 3, 1, 1, 3};
  const int ys[16] = {0, 2, 0, 2, 1, 3, 1, 3, 1, 3, 3, 1, 0, 2, 0, 2};
  Run(4, 160);
  ASSERT_EQ(shots_.size(), 17u);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(shots_[size_t(k)].at, kStart + uint32_t(10 * k));
    ExpectShot(
        shots_[size_t(k)],
        [&](int x, int y) {
          // Shot k shows positions 0 .. k, so each shot adds one position to every cell.
          for (int j = 0; j <= k; ++j)
            if (x % 4 == xs[j] && y % 4 == ys[j]) return kNew;
          return kOld;
        },
        "step " + std::to_string(k));
  }
  EXPECT_TRUE(AllOf(shots_[15], kNew)) << "the sixteen positions cover each cell";
}

TEST_F(EffectTest, RandomDissolveCopiesWholeCellsInTheGeneratorsOrder) {
  // 70 x 50 holds 2 x 2 whole cells of 32 x 24; the rest waits for the finish.
  Recreate(70, 50, 70, 50);
  SetOld(kOld);
  SetScene(kNew);
  Run(5, 320);
  // A cell holds 768 = 32 * 24 positions, and the generator is seeded with kStart, the tick count
  // Run sets.
  const std::vector<int> order = ReferenceOrder(768, kStart);
  ASSERT_EQ(shots_.size(), 25u);
  for (int j = 0; j < 24; ++j) {
    EXPECT_EQ(shots_[size_t(j)].at, kStart + uint32_t(10 * j));
    std::vector<bool> shown(768, false);
    // Present j shows the first 32 * j + 1 positions of the order: one at j = 0 and 737 at j = 23.
    for (int k = 0; k <= 32 * j; ++k) shown[size_t(order[size_t(k)])] = true;
    ExpectShot(
        shots_[size_t(j)],
        [&](int x, int y) {
          // Outside the 64 x 48 of whole cells, the old picture stays until the finish.
          if (x >= 64 || y >= 48) return kOld;
          return shown[size_t(x % 32 + 32 * (y % 24))] ? kNew : kOld;
        },
        "present " + std::to_string(j));
  }
  EXPECT_TRUE(AllOf(shots_.back(), kNew));
}

TEST_F(EffectTest, FlashToWhiteEndsWhiteAndTheNextFadesInFromIt) {
  constexpr Bgr kWhite{255, 255, 255}, kBlack{0, 0, 0};
  Settings().transitionTimes[kFlashTime] = 10;
  // Adds v to each channel and clamps the result to 0 .. 255.
  const auto add = [](Bgr c, int v) {
    const auto one = [v](uint8_t b) { return uint8_t(std::clamp(int(b) + v, 0, 255)); };
    return Bgr{one(c.b), one(c.g), one(c.r)};
  };
  for (const int type : {6, 7}) {
    // Type 6 brightens toward white and type 7 darkens toward black.
    const int sign = type == 6 ? 1 : -1;
    const Bgr end = type == 6 ? kWhite : kBlack;
    SetOld(kOld);
    SetScene(kNew);
    Run(type, 40, 1);  // 4 steps of 10 ms, 64 apart
    ASSERT_EQ(shots_.size(), 5u);
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(shots_[size_t(n)].at, kStart + uint32_t(10 * n));
      // Frame n is offset by 64 * n, giving 0, 64, 128 and 192.
      EXPECT_TRUE(AllOf(shots_[size_t(n)], add(kOld, sign * 64 * n))) << type << " out " << n;
    }
    EXPECT_TRUE(AllOf(shots_.back(), end));
    EXPECT_TRUE(PlaneAllOf(0, end));
    EXPECT_TRUE(PlaneAllOf(1, end));

    // The script composes the next scene and fades it in from there.
    shots_.clear();
    clock_.Set(kStart);
    // Variant 0 with publish set fades in from the flash colour.
    ASSERT_EQ(RunTransition(type, "", 40, 0, 1), 1);
    ASSERT_EQ(shots_.size(), 5u);
    for (int n = 0; n < 4; ++n)
      EXPECT_TRUE(AllOf(shots_[size_t(n)], add(kNew, sign * (255 - 64 * n))))
          << type << " in " << n;
    EXPECT_TRUE(AllOf(shots_.back(), kNew));
  }
}

// Columns (or rows) already open after step t of a curtain.
bool CurtainOpen(int at, int length, int t, int first, bool mirrored) {
  // A mirrored curtain counts from the far edge.
  const int a = mirrored ? length - 1 - at : at;
  const int s = a / 20;
  // Each 20-pixel strip s starts opening at step max(s, first) and opens 2 pixels a step for at
  // most 10 steps. For example, with t = 3, first = 1 and at = 43, strip 2 has opened for 2 steps,
  // so offsets 0 .. 3 are open and offset 3 is among them.
  const int opened = std::clamp(t - std::max(s, first) + 1, 0, 10);
  return a - 20 * s < 2 * opened;
}

TEST_F(EffectTest, CurtainsOpenStripByStripFromEitherEdge) {
  struct Case {
    int type, variant;
  };
  for (const Case c : {Case{8, 0}, Case{8, 1}, Case{9, 0}, Case{9, 3}}) {
    SetOld(kOld);
    Run(c.type, 600, c.variant);
    const bool vertical = c.type == 8;
    // Type 8 opens columns from step 1 at 12 ms a step; type 9 opens rows from step 0 at 10 ms a
    // step.
    const int first = vertical ? 1 : 0, stepMs = vertical ? 12 : 10;
    const int length = vertical ? kW : kH;
    // Several frames may share one time, and only the last of each is compared.
    const std::vector<Shot> steps = LastShotPerTime();
    ASSERT_GE(steps.size(), 2u);
    for (size_t n = 0; n + 1 < steps.size(); ++n) {
      // The step number comes from the frame's time: a type 8 frame 24 ms in is step 3.
      const int t = first + int(steps[n].at - kStart) / stepMs;
      ExpectShot(
          steps[n],
          [&](int x, int y) {
            return CurtainOpen(vertical ? x : y, length, t, first, c.variant != 0) ? kNew : kOld;
          },
          "type " + std::to_string(c.type) + " variant " + std::to_string(c.variant) + " step " +
              std::to_string(t));
    }
    // The frame before the finish must already be fully open.
    EXPECT_TRUE(AllOf(shots_[shots_.size() - 2], kNew)) << "every strip opened in time";
    EXPECT_TRUE(AllOf(shots_.back(), kNew));
  }
}

TEST_F(EffectTest, BlindsShowOneLineOfEveryStripEachStep) {
  for (const int type : {10, 11})
    for (const int variant : {0, 1}) {
      SetOld(kOld);
      Run(type, 200, variant);
      const std::vector<Shot> steps = LastShotPerTime();
      // Variant 0 gives 19 step frames and variant 1 gives 20, each run followed by the finish.
      const int count = variant == 0 ? 19 : 20;
      ASSERT_EQ(steps.size(), size_t(count) + 1) << type << "/" << variant;
      for (int n = 0; n < count; ++n) {
        const int k = variant == 0 ? n + 1 : 20 - n;
        EXPECT_EQ(steps[size_t(n)].at, kStart + uint32_t(10 * n));
        ExpectShot(
            steps[size_t(n)],
            [&](int x, int y) {
              const int a = type == 10 ? x : y;
              const int line = a % 20;
              const bool open =
                  variant == 0 ? line >= 1 && line <= k : (line == 0 ? a >= 20 : line >= k);
              return open ? kNew : kOld;
            },
            "type " + std::to_string(type) + " variant " + std::to_string(variant) + " k " +
                std::to_string(k));
      }
      EXPECT_TRUE(AllOf(steps.back(), kNew));
    }
}

TEST_F(EffectTest, PushesMoveBothPicturesByTheElapsedShare) {
  for (const int type : {12, 13})
    for (const int variant : {0, 2}) {
      Pattern(PlaneByNumber(0), 5);
      SetScenePattern(77);
      const std::vector<Bgr> oldPixels = PixelsOf(PlaneByNumber(0));
      const std::vector<Bgr> newPixels = PixelsOf(PlaneByNumber(1));
      // With 8 ms for 8 frames, frame e is shown at kStart + e ms.
      Run(type, 8, variant);
      ASSERT_EQ(shots_.size(), 9u);
      for (int e = 0; e < 8; ++e) {
        const Shot& s = shots_[size_t(e)];
        EXPECT_EQ(s.at, kStart + uint32_t(e));
        const bool horizontal = type == 12;
        // The offset is o = e * length / 8; for length 64 and e = 2 it is 16.
        const int length = horizontal ? kW : kH, o = e * length / 8;
        ExpectShot(
            s,
            [&](int x, int y) {
              int a = horizontal ? x : y;
              // Variant 0 moves the old picture toward larger coordinates and brings in the far
              // end of the new picture at the near edge; variant 2 moves both the other way.
              const bool fromOld = variant == 0 ? a >= o : a < length - o;
              if (fromOld)
                a = variant == 0 ? a - o : a + o;
              else
                a = variant == 0 ? length - o + a : a - (length - o);
              const int sx = horizontal ? a : x, sy = horizontal ? y : a;
              return (fromOld ? oldPixels : newPixels)[size_t(sy * kW + sx)];
            },
            "type " + std::to_string(type) + " variant " + std::to_string(variant) + " elapsed " +
                std::to_string(e));
      }
    }
}

TEST_F(EffectTest, StampsCoverTheScreenInTheGeneratorsOrder) {
  // The stamp must fit the work planes, which have the window's size.
  constexpr int kSw = 200, kSh = 150;
  Recreate(kSw, kSh, kSw, kSh);
  SetOld(kOld);
  SetScene(kNew);
  constexpr Bgr kStamp{40, 200, 90};
  constexpr int kStampW = 130, kStampH = 100;
  // The stamp is a solid 32-bit picture, smaller than the window.
  PutPicture("stamp", kStampW, kStampH, 32, [&](int, int) {
    return std::array<uint8_t, 4>{kStamp.b, kStamp.g, kStamp.r, 255};
  });
  Run(16, 720, 0, "stamp");
  // The 72 stamp places form 9 rows of 8, visited in the generator's order.
  const std::vector<int> order = ReferenceOrder(72, kStart);
  ASSERT_EQ(shots_.size(), 73u);
  std::vector<bool> covered(size_t(kSw) * kSh, false);
  for (int k = 0; k < 72; ++k) {
    const int row = order[size_t(k)] / 8, column = order[size_t(k)] % 8;
    // Stamps sit 130 apart across, the stamp's width, with odd rows shifted 65 to the right. Rows
    // sit 91 apart down, so neighbouring rows overlap by 9, and each stamp is clipped to the
    // screen.
    const int left = (row % 2 == 0 ? -217 : -152) + 130 * column, top = -155 + 91 * row;
    for (int y = std::max(top, 0); y < std::min(top + kStampH, kSh); ++y)
      for (int x = std::max(left, 0); x < std::min(left + kStampW, kSw); ++x)
        covered[size_t(y * kSw + x)] = true;
    // Shot k shows stamps 0 .. k over the old picture.
    EXPECT_EQ(shots_[size_t(k)].at, kStart + uint32_t(10 * k));
    ExpectShot(
        shots_[size_t(k)],
        [&](int x, int y) { return covered[size_t(y * kSw + x)] ? kStamp : kOld; },
        "stamp " + std::to_string(k));
  }
  // Once all 72 stamps are down, the screen is all stamp colour, and only the finish brings the
  // new scene.
  EXPECT_TRUE(AllOf(shots_[71], kStamp)) << "the stamps cover the screen";
  EXPECT_TRUE(AllOf(shots_.back(), kNew));
}

TEST_F(EffectTest, ACutShowsGraPlaneOneComposedAgain) {
  Fill(PlaneByNumber(1), Bgr{9, 9, 9});  // stale: the cut composes it again first
  Run(0, 100);
  // The cut presents twice, and both frames show the recomposed scene.
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_TRUE(AllOf(shots_[0], kNew));
  EXPECT_TRUE(AllOf(shots_[1], kNew));
}

}  // namespace
}  // namespace nivar::graphics::testing
